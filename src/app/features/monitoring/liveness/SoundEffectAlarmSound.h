#pragma once

#include "features/monitoring/liveness/AlarmSound.h"

#include <QObject>
#include <QSoundEffect>

#include <functional>
#include <memory>

// The alarm chime (our own two-tone WAV in the resources) through Qt Multimedia's QSoundEffect at
// full volume on the system's default output, whatever the child's sound is set to.
class SoundEffectAlarmSound : public QObject, public AlarmSound {
    Q_OBJECT
public:
    static constexpr const char* kSource = "qrc:/qt/qml/Wimsy/assets/sounds/liveness_alarm.wav";

    explicit SoundEffectAlarmSound(QObject* parent = nullptr);

    std::optional<QString> play() override;
    void stop() override;
    // Told when a chime that was started could not be played after all (the output went away).
    std::function<void(const QString& reason)> onFailure;

private:
    // Made at the first chime: a station that never sounds the alarm never opens an output.
    QSoundEffect& effect();

    std::unique_ptr<QSoundEffect> m_effect;
};
