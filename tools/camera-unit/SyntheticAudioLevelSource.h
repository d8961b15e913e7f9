#pragma once

#include "AudioLevelSource.h"

#include <QElapsedTimer>
#include <QTimer>

// A computed level: a slow swell between quiet and loud, so the station's level meter moves without
// any audio device or GStreamer plug-in.
class SyntheticAudioLevelSource : public AudioLevelSource {
    Q_OBJECT
public:
    explicit SyntheticAudioLevelSource(QObject* parent = nullptr);

    bool start(int intervalMs) override;
    void stop() override;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};
