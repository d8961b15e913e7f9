#pragma once

#include <QObject>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <mutex>

// Records the unit's own picture and tone (SyntheticMedia) for a number of seconds into a WebM file,
// VP8 and Opus, as a phone records a clip of what its camera sees. The pipeline runs in real time on
// GStreamer's threads; its end or its failure is posted to the event loop, which never waits for it.
class ClipRecorder : public QObject {
    Q_OBJECT
public:
    ClipRecorder(QString filePath, int seconds, double toneVolume, QObject* parent = nullptr);
    // Stops a recording still running; its file is left incomplete.
    ~ClipRecorder() override;

    // Starts recording; a pipeline that cannot start reports failed before this returns.
    void start();

Q_SIGNALS:
    // The file is complete.
    void finished();
    void failed(const QString& error);

private:
    // What the bus handler may touch from GStreamer's threads; cut off under its lock when the
    // recorder stops.
    struct Receiver {
        std::mutex mutex;
        ClipRecorder* recorder = nullptr;
    };
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer receiver);
    void stop();
    void end(const QString& error);

    QString m_filePath;
    int m_seconds;
    double m_toneVolume;
    GstElement* m_pipeline = nullptr;
    std::shared_ptr<Receiver> m_receiver;
    // Every recorded frame carries the time, as the live picture does.
    const std::atomic<bool> m_stamping { true };
};
