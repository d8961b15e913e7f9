#pragma once

#include "AudioLevelSource.h"

#include <QString>

#include <gst/gst.h>

#include <memory>
#include <mutex>

// Measures the sound of a GStreamer source (a description such as "pulsesrc" or "audiotestsrc
// is-live=true") with the level element. The bus hands its messages over on GStreamer's streaming
// thread; each measurement is posted to the event loop before anything else sees it.
class GStreamerAudioLevelSource : public AudioLevelSource {
    Q_OBJECT
public:
    explicit GStreamerAudioLevelSource(QString sourceDescription, QObject* parent = nullptr);
    ~GStreamerAudioLevelSource() override;

    bool start(int intervalMs) override;
    void stop() override;

private:
    // What the bus handler may touch from GStreamer's thread; cut off under its lock when the
    // source stops.
    struct Receiver {
        std::mutex mutex;
        GStreamerAudioLevelSource* source = nullptr;
    };
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer receiver);
    void reportFailure(const QString& error);

    QString m_description;
    GstElement* m_pipeline = nullptr;
    std::shared_ptr<Receiver> m_receiver;
};
