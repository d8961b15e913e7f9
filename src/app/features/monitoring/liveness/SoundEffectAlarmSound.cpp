/*
 * Plays the alarm chime through a QSoundEffect that is created on first use. Each play aims it at
 * the current default output and forces it to full, unmuted volume. Load errors that the effect
 * reports later go to onFailure if one is set.
 */
#include "features/monitoring/liveness/SoundEffectAlarmSound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QUrl>

SoundEffectAlarmSound::SoundEffectAlarmSound(QObject* parent)
    : QObject(parent)
{ }

QSoundEffect& SoundEffectAlarmSound::effect()
{
    // Nothing is loaded until the first chime.
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl(QString::fromLatin1(kSource)));
        connect(m_effect.get(), &QSoundEffect::statusChanged, this, [this] {
            if (m_effect->status() == QSoundEffect::Error && onFailure)
                onFailure(QStringLiteral("the alarm sound could not be played"));
        });
    }
    return *m_effect;
}

std::optional<QString> SoundEffectAlarmSound::play()
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return QStringLiteral("no audio output");
    QSoundEffect& chime = effect();
    // The default output of this moment: headphones plugged in at night get the alarm too.
    if (chime.audioDevice() != output)
        chime.setAudioDevice(output);
    // An effect in Error status is reported as a reason instead of being played.
    if (chime.status() == QSoundEffect::Error)
        return QStringLiteral("the alarm sound could not be loaded");
    // Full volume whatever the child's sound is set to.
    chime.setMuted(false);
    chime.setVolume(1.0);
    chime.play();
    return std::nullopt;
}

void SoundEffectAlarmSound::stop()
{
    if (m_effect)
        m_effect->stop();
}
