/*
 * Static helpers around webrtcbin. promise turns a GstPromise reply, which arrives on a GStreamer
 * thread, into a queued call on a Qt object's thread. Other helpers read mids and ICE ufrags from
 * local, remote or text descriptions. Others configure the ICE agent's local addresses and the
 * transport-wide feedback interval of the RTP sessions. For incoming pads, decodeIncomingPad adds
 * a decodebin that asks for key frames, and attachBranch links each decoded pad to a branch.
 * mediaTypeOf and peakOf inspect pads and audio buffers.
 */
#include "media/WebRtcBin.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
std::optional<QString> webRtcBinUfrag(const GstSDPMessage* sdp)
{
    // The session-level ufrag comes first; otherwise the first media section that has one is used,
    // and none gives nothing.
    if (const gchar* value = gst_sdp_message_get_attribute_val(sdp, "ice-ufrag"))
        return QString::fromUtf8(value);
    for (guint i = 0; i < gst_sdp_message_medias_len(sdp); ++i) {
        if (const gchar* value = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(sdp, i), "ice-ufrag"))
            return QString::fromUtf8(value);
    }
    return std::nullopt;
}

GstWebRTCSessionDescription* webRtcBinDescription(GstElement* webrtc, const char* property)
{
    GstWebRTCSessionDescription* description = nullptr;
    // A null webrtcbin gives null. The description returned is a copy that the caller frees.
    if (webrtc)
        g_object_get(webrtc, property, &description, nullptr);
    return description;
}
} // namespace

GstPromise* WebRtcBin::promise(QObject* receiver, std::function<bool()> isCurrent, Reply then)
{
    struct Call {
        QObject* receiver;
        std::function<bool()> isCurrent;
        Reply then;
    };
    // Owned by the promise: the destroy function passed below deletes it when the promise is
    // freed.
    auto* call = new Call { receiver, std::move(isCurrent), std::move(then) };
    return gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            auto* call = static_cast<Call*>(data);
            const GstStructure* reply = gst_promise_get_reply(promise);
            // The reply belongs to the promise, so a copy is taken for the queued call. The shared
            // pointer keeps the lambda copyable and frees the copy once. No reply gives then a
            // null.
            std::shared_ptr<GstStructure> copy(reply ? gst_structure_copy(reply) : nullptr, [](GstStructure* value) {
                if (value)
                    gst_structure_free(value);
            });
            // Queued onto the receiver's thread, so then always runs there and never on the
            // GStreamer thread that resolved the promise.
            QMetaObject::invokeMethod(
                call->receiver,
                [isCurrent = call->isCurrent, then = call->then, copy] {
                    // Checked at delivery time, so a reply that arrives after the negotiation has
                    // moved on is dropped.
                    if (isCurrent())
                        then(copy.get());
                },
                Qt::QueuedConnection);
            // Releases the reference that promise() handed out.
            gst_promise_unref(promise);
        },
        call, [](gpointer data) { delete static_cast<Call*>(data); });
}

std::optional<QString> WebRtcBin::replyError(const GstStructure* reply)
{
    const GValue* value = reply ? gst_structure_get_value(reply, "error") : nullptr;
    // A reply without a GError in "error" counts as no error; a null GError gives an empty
    // message.
    if (!value || !G_VALUE_HOLDS(value, G_TYPE_ERROR))
        return std::nullopt;
    const auto* error = static_cast<const GError*>(g_value_get_boxed(value));
    return QString::fromUtf8(error ? error->message : "");
}

SessionDescriptionMessage WebRtcBin::toMessage(const GstWebRTCSessionDescription* description)
{
    gchar* text = gst_sdp_message_as_text(description->sdp);
    SessionDescriptionMessage message;
    // For example, "offer" becomes "OFFER".
    message.type = QString::fromUtf8(gst_webrtc_sdp_type_to_string(description->type)).toUpper();
    message.description = QString::fromUtf8(text);
    g_free(text);
    return message;
}

std::optional<QString> WebRtcBin::localMid(GstElement* webrtc, int mLineIndex)
{
    GstWebRTCSessionDescription* description = webRtcBinDescription(webrtc, "local-description");
    if (!description)
        return std::nullopt;
    std::optional<QString> mid;
    // A negative index or one past the last m-line gives nothing, but the copy is still freed.
    if (mLineIndex >= 0 && guint(mLineIndex) < gst_sdp_message_medias_len(description->sdp)) {
        const GstSDPMedia* media = gst_sdp_message_get_media(description->sdp, guint(mLineIndex));
        if (const gchar* value = gst_sdp_media_get_attribute_val(media, "mid"))
            mid = QString::fromUtf8(value);
    }
    gst_webrtc_session_description_free(description);
    return mid;
}

std::optional<QString> WebRtcBin::remoteUfrag(GstElement* webrtc)
{
    GstWebRTCSessionDescription* description = webRtcBinDescription(webrtc, "remote-description");
    if (!description)
        return std::nullopt;
    auto ufrag = webRtcBinUfrag(description->sdp);
    gst_webrtc_session_description_free(description);
    return ufrag;
}

std::optional<QString> WebRtcBin::ufragOf(const QString& sdp)
{
    GstSDPMessage* message = nullptr;
    // Text that does not parse gives nothing.
    if (gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK)
        return std::nullopt;
    auto ufrag = webRtcBinUfrag(message);
    gst_sdp_message_free(message);
    return ufrag;
}

void WebRtcBin::useLocalAddresses(GstElement* webrtc, const QStringList& addresses)
{
    // An empty list leaves the agent as it is.
    if (addresses.isEmpty())
        return;
    GObject* agent = nullptr;
    g_object_get(webrtc, "ice-agent", &agent, nullptr);
    if (!agent)
        return;
    for (const QString& address : addresses) {
        gboolean added = FALSE;
        g_signal_emit_by_name(agent, "add-local-ip-address", address.toUtf8().constData(), &added);
    }
    // Releases the reference that the ice-agent property returned.
    g_object_unref(agent);
}

namespace {

// Each RTP session exists once its first stream does; setting the interval again is harmless.
void paceSessionFeedback(GstElement* rtpbin, guint sessionId, guint, gpointer intervalMs)
{
    GObject* session = nullptr;
    g_signal_emit_by_name(rtpbin, "get-internal-session", sessionId, &session);
    if (!session)
        return;
    // Sessions without this property are skipped. For example, an interval of 50 is set as 50 ×
    // GST_MSECOND.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(session), "twcc-feedback-interval"))
        g_object_set(session, "twcc-feedback-interval",
            static_cast<guint64>(GPOINTER_TO_INT(intervalMs)) * GST_MSECOND, nullptr);
    g_object_unref(session);
}

} // namespace

void WebRtcBin::paceTransportFeedback(GstElement* webrtc, int intervalMs)
{
    // The handler stays connected after this reference is dropped, because webrtcbin keeps its
    // rtpbin.
    GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(webrtc), "rtpbin");
    if (!rtpbin)
        return;
    // The interval travels packed in the user-data pointer, so no memory has to outlive the call.
    g_signal_connect(rtpbin, "on-new-ssrc", G_CALLBACK(&paceSessionFeedback), GINT_TO_POINTER(intervalMs));
    gst_object_unref(rtpbin);
}

namespace {

// A picture decodes only from a key frame on. The sender's first packets often reach us before the
// encrypted path is up, and by default the depayloader and decoder then wait for the sender's next
// periodic key frame (up to its key-frame distance). Asking for one at once (the RTP session turns
// the request into a picture-loss report to the sender) brings the first picture, and the picture
// after a loss, without that wait.
void requestKeyFramesWhenNeeded(GstBin*, GstBin*, GstElement* element, gpointer)
{
    GObjectClass* type = G_OBJECT_GET_CLASS(element);
    // Only boolean properties of these names are set; elements without them are left untouched.
    for (const char* property : { "request-keyframe", "wait-for-keyframe", "automatic-request-sync-points" }) {
        const GParamSpec* spec = g_object_class_find_property(type, property);
        if (spec && spec->value_type == G_TYPE_BOOLEAN)
            g_object_set(element, property, TRUE, nullptr);
    }
}

} // namespace

void WebRtcBin::decodeIncomingPad(GstElement* webrtc, GstPad* pad, DecodedPadHandler onDecodedPad, void* data)
{
    // gst_element_get_parent returns a reference, which is released at the end.
    GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(webrtc));
    GstElement* decodebin = gst_element_factory_make("decodebin", nullptr);
    // Connected before the decodebin joins the pipeline, so no inner element or decoded pad is
    // missed.
    g_signal_connect(decodebin, "deep-element-added", G_CALLBACK(&requestKeyFramesWhenNeeded), nullptr);
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(onDecodedPad), data);
    gst_bin_add(GST_BIN(pipeline), decodebin);
    // Joins the pipeline's current state, so it also decodes when added while the pipeline is
    // already playing.
    gst_element_sync_state_with_parent(decodebin);
    GstPad* sink = gst_element_get_static_pad(decodebin, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

void WebRtcBin::attachBranch(GstElement* decodebin, GstPad* pad, GstElement* branch)
{
    GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(decodebin));
    gst_bin_add(GST_BIN(pipeline), branch);
    // As with the decodebin, the branch starts in the pipeline's current state before the pad is
    // linked.
    gst_element_sync_state_with_parent(branch);
    GstPad* sink = gst_element_get_static_pad(branch, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

QString WebRtcBin::mediaTypeOf(GstPad* pad)
{
    // Negotiated caps come first; otherwise the pad is queried for the caps it can take. For
    // example, "video/x-raw" is a possible result.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const QString name = caps && !gst_caps_is_empty(caps)
        ? QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)))
        : QString();
    if (caps)
        gst_caps_unref(caps);
    return name;
}

double WebRtcBin::peakOf(GstBuffer* buffer)
{
    GstMapInfo map;
    // A null or unmappable buffer reads as silence.
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return 0;
    // The bytes are read as signed 16-bit samples.
    const auto* samples = reinterpret_cast<const gint16*>(map.data);
    int highest = 0;
    for (gsize i = 0; i < map.size / sizeof(gint16); ++i)
        highest = std::max(highest, std::abs(int(samples[i])));
    gst_buffer_unmap(buffer, &map);
    // For example, samples {-16384, 8000} give 16384 / 32768 = 0.5.
    return highest / 32768.0;
}
