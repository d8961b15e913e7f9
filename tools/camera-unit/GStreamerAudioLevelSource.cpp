/*
 * Measures the level of the given GStreamer source by running it through audioconvert into the
 * level element, which posts a message every interval. A sync bus handler on GStreamer's thread
 * turns each message into a whole-dB value clamped at kFloorLevel, or an error into failure text,
 * and queues either to the source's thread. stop clears the shared Receiver's pointer under its
 * mutex and tears the pipeline down; the destructor calls it too. Failures are only written to the
 * event log, with the source description.
 */
#include "GStreamerAudioLevelSource.h"

#include "EventLog.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Below this the station shows silence anyway; GStreamer reports digital silence as minus infinity.
constexpr double kFloorLevel = -90.0;

// Returns the highest RMS over all channels in dB, or minus infinity when the message has no rms
// array or the array is empty.
double loudestChannel(const GstStructure* structure)
{
    double loudest = -INFINITY;
    const GValue* rms = gst_structure_get_value(structure, "rms");
    // The level element of GStreamer 1.22 still reports its channels in the old value array type.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!rms || !G_VALUE_HOLDS(rms, g_value_array_get_type()))
        return loudest;
    auto* channels = static_cast<GValueArray*>(g_value_get_boxed(rms));
    for (guint i = 0; channels && i < channels->n_values; ++i)
        loudest = std::max(loudest, g_value_get_double(g_value_array_get_nth(channels, i)));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return loudest;
}

} // namespace

GStreamerAudioLevelSource::GStreamerAudioLevelSource(QString sourceDescription, QObject* parent)
    : AudioLevelSource(parent)
    , m_description(std::move(sourceDescription))
{ }

GStreamerAudioLevelSource::~GStreamerAudioLevelSource()
{
    stop();
}

bool GStreamerAudioLevelSource::start(int intervalMs)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // The interval property is in nanoseconds, so 1000 ms becomes 1000000000. The qint64 cast
    // keeps the product from overflowing an int. With sync=true the sink is paced by the clock.
    const QString description = m_description
        + QStringLiteral(" ! audioconvert ! level post-messages=true interval=%1 ! fakesink sync=true")
              .arg(qint64(intervalMs) * GST_MSECOND);
    GError* error = nullptr;
    m_pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    // A failed parse is logged, and stop releases any pipeline returned along with the error.
    if (error) {
        reportFailure(QString::fromUtf8(error->message));
        g_error_free(error);
        stop();
        return false;
    }
    // The receiver must point at this source before the handler is installed, because messages may
    // come as soon as the pipeline plays.
    m_receiver = std::make_shared<Receiver>();
    m_receiver->source = this;
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // The handler holds its own reference to the receiver, released when the bus drops the handler.
    gst_bus_set_sync_handler(bus, &GStreamerAudioLevelSource::onBusMessage, new std::shared_ptr<Receiver>(m_receiver),
        [](gpointer data) { delete static_cast<std::shared_ptr<Receiver>*>(data); });
    gst_object_unref(bus);
    // On a failed start the pipeline and the handler's target are released, and start returns
    // false.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        reportFailure(QStringLiteral("the pipeline does not play"));
        stop();
        return false;
    }
    return true;
}

void GStreamerAudioLevelSource::stop()
{
    // The handler may be running at this moment. Clearing the pointer under the lock guarantees
    // nothing more is queued to this source.
    if (m_receiver) {
        std::lock_guard lock(m_receiver->mutex);
        m_receiver->source = nullptr;
    }
    if (!m_pipeline)
        return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

void GStreamerAudioLevelSource::reportFailure(const QString& error)
{
    EventLog::write({ { "event", "audioSourceFailed" }, { "error", error.toStdString() },
        { "source", m_description.toStdString() } });
}

GstBusSyncReply GStreamerAudioLevelSource::onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    Receiver& receiver = **static_cast<std::shared_ptr<Receiver>*>(data);
    std::optional<int> level;
    std::optional<QString> failure;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        failure = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        if (error)
            g_error_free(error);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure* structure = gst_message_get_structure(message);
        if (structure && gst_structure_has_name(structure, "level")) {
            const double loudest = loudestChannel(structure);
            // For example, -23.6 dB becomes -24, -120 dB becomes -90, and digital silence (minus
            // infinity) becomes -90.
            level = int(std::lround(std::isfinite(loudest) ? std::max(loudest, kFloorLevel) : kFloorLevel));
        }
    }
    gst_message_unref(message);

    // Messages of other types also take the lock but queue nothing, since neither level nor
    // failure is set.
    std::lock_guard lock(receiver.mutex);
    GStreamerAudioLevelSource* source = receiver.source;
    // Queued on the source: an event still waiting when the source is destroyed is dropped with it.
    if (source && level) {
        QMetaObject::invokeMethod(
            source, [source, value = *level] { Q_EMIT source->levelMeasured(value); }, Qt::QueuedConnection);
    } else if (source && failure) {
        QMetaObject::invokeMethod(
            source, [source, text = *failure] { source->reportFailure(text); }, Qt::QueuedConnection);
    }
    return GST_BUS_DROP;
}
