/*
 * Records a fixed-length clip by building one GStreamer pipeline from the file's settings. The
 * pipeline encodes the synthetic ball picture to VP8 and the tone to Opus, muxes both into WebM
 * and writes the file. start builds and plays it. A sync bus handler on GStreamer's thread turns
 * end-of-stream or an error into a queued call to end on the recorder's thread. Recorder and
 * handler share a Receiver whose pointer stop clears under its mutex, so an outcome arriving after
 * stop or destruction reaches nothing. end stops first, then emits finished for an empty error and
 * failed otherwise.
 */
#include "ClipRecorder.h"

#include "SyntheticMedia.h"

#include <QMetaObject>

#include <optional>

namespace {
// Opus frames of 20 ms.
constexpr int kSamplesPerBuffer = SyntheticMedia::kToneRate / 50;
} // namespace

ClipRecorder::ClipRecorder(QString filePath, int seconds, double toneVolume, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_seconds(seconds)
    , m_toneVolume(toneVolume)
{ }

ClipRecorder::~ClipRecorder()
{
    stop();
}

void ClipRecorder::start()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // Each source ends itself after the clip's length; the muxer closes the file when both have.
    const QString frames = QStringLiteral("num-buffers=%1").arg(m_seconds * SyntheticMedia::kFramesPerSecond);
    // Both sources stop after the same length of media. For example, 5 seconds at 48000 Hz in
    // buffers of 960 samples gives 250 buffers, which ends with the 150 picture frames at 30 a
    // second.
    const QString samples = QStringLiteral("num-buffers=%1 samplesperbuffer=%2")
                                .arg(m_seconds * SyntheticMedia::kToneRate / kSamplesPerBuffer)
                                .arg(kSamplesPerBuffer);
    // Backslashes are escaped before double quotes because the location sits inside quotes in the
    // parse description. Doing it in this order keeps the backslashes added for quotes from being
    // doubled.
    QString location = m_filePath;
    location.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // The picture branch ends in the muxer named mux. The tone branch is appended after the
    // filesink and links into "mux." as the muxer's second input.
    const QString description = SyntheticMedia::pictureDescription(QStringLiteral("ball"), frames)
        + QStringLiteral(" ! queue ! vp8enc deadline=1 cpu-used=8 target-bitrate=800000 keyframe-max-dist=30 "
                         "! queue ! webmmux name=mux ! filesink location=\"%1\" ")
              .arg(location)
        + SyntheticMedia::toneDescription(m_toneVolume, samples) + QStringLiteral(" ! opusenc ! queue ! mux.");
    GError* error = nullptr;
    // Any error ends the recording at once; end's stop unrefs whatever pipeline was returned along
    // with the error.
    m_pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        const QString text = QString::fromUtf8(error->message);
        g_error_free(error);
        end(QStringLiteral("the recording pipeline cannot be built: ") + text);
        return;
    }
    // The identity named "stamp" from pictureDescription gets a probe that writes the time into
    // each frame. m_stamping is a constant true, so every frame is stamped. The reference from
    // gst_bin_get_by_name is dropped once the probe is attached.
    GstElement* stamp = gst_bin_get_by_name(GST_BIN(m_pipeline), "stamp");
    SyntheticMedia::stampFrames(stamp, &m_stamping);
    gst_object_unref(stamp);
    // The receiver must point at this recorder before the handler is installed, since messages can
    // arrive as soon as the pipeline plays.
    m_receiver = std::make_shared<Receiver>();
    m_receiver->recorder = this;
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // The handler holds its own reference to the receiver, released when the bus drops the handler.
    gst_bus_set_sync_handler(bus, &ClipRecorder::onBusMessage, new std::shared_ptr<Receiver>(m_receiver),
        [](gpointer data) { delete static_cast<std::shared_ptr<Receiver>*>(data); });
    gst_object_unref(bus);
    // A state failure ends the recording synchronously, so failed is emitted before start returns.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        end(QStringLiteral("the recording pipeline does not play"));
}

void ClipRecorder::stop()
{
    // The handler may be running on a streaming thread at this moment. Once the pointer is cleared
    // under the lock, no later outcome is queued to this recorder.
    if (m_receiver) {
        std::lock_guard lock(m_receiver->mutex);
        m_receiver->recorder = nullptr;
    }
    if (!m_pipeline)
        return;
    // Going to NULL stops the streaming threads before the last reference to the pipeline is
    // released.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

void ClipRecorder::end(const QString& error)
{
    // Stopping first tears the pipeline down and cuts off the handler before anyone connected to
    // finished or failed reacts.
    stop();
    if (error.isEmpty())
        Q_EMIT finished();
    else
        Q_EMIT failed(error);
}

// Runs synchronously on whichever thread posts the message. Only end-of-stream and errors matter;
// every message is unreffed here and dropped, so nothing stays queued on the bus.
GstBusSyncReply ClipRecorder::onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    Receiver& receiver = **static_cast<std::shared_ptr<Receiver>*>(data);
    std::optional<QString> outcome;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        // An empty text is what end reads as success.
        outcome = QString();
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        outcome = QStringLiteral("recording failed: ")
            + (error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error"));
        if (error)
            g_error_free(error);
    }
    gst_message_unref(message);
    if (!outcome)
        return GST_BUS_DROP;

    std::lock_guard lock(receiver.mutex);
    ClipRecorder* recorder = receiver.recorder;
    // Queued on the recorder: an outcome still waiting when the recorder is destroyed is dropped with
    // it. The first outcome ends the recording; a later one finds it stopped.
    if (recorder) {
        // Clearing the pointer while the lock is held lets only the first outcome through.
        receiver.recorder = nullptr;
        QMetaObject::invokeMethod(
            recorder, [recorder, text = *outcome] { recorder->end(text); }, Qt::QueuedConnection);
    }
    return GST_BUS_DROP;
}
