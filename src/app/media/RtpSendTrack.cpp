/*
 * Wraps a payloader bin as one outgoing RTP track of webrtcbin. The constructor exposes the
 * capsfilter's output as the bin's "src" pad. caps() builds the RTP caps from kind, encoding,
 * clock rate, payload type and header extensions. setPayloadType and addHeaderExtension push those
 * caps into the payloader and capsfilter, so both agree on the same numbers. link then adds the
 * bin to the pipeline, requests a webrtcbin sink pad and sets that pad's transceiver to send and
 * receive in exactly these caps.
 */
#include "media/RtpSendTrack.h"

#include <gst/gst.h>
#include <gst/rtp/rtp.h>
#include <gst/webrtc/webrtc.h>

#include <stdexcept>

// ref_sink takes over the floating bin; the two lookups return new references, and all three are
// released in the destructor.
RtpSendTrack::RtpSendTrack(GstElement* bin, QString kind, QString encodingName, int clockRate, int payloadType)
    : m_bin(GST_ELEMENT(gst_object_ref_sink(bin)))
    , m_payloader(gst_bin_get_by_name(GST_BIN(bin), "payloader"))
    , m_caps(gst_bin_get_by_name(GST_BIN(bin), "caps"))
    , m_kind(std::move(kind))
    , m_encodingName(std::move(encodingName))
    , m_clockRate(clockRate)
    , m_payloadType(payloadType)
{
    GstPad* source = gst_element_get_static_pad(m_caps, "src");
    gst_element_add_pad(m_bin, gst_ghost_pad_new("src", source));
    // The ghost pad keeps the capsfilter pad alive, so this reference is dropped.
    gst_object_unref(source);
    // Applies the payload type to the payloader and the capsfilter from the start.
    setPayloadType(payloadType);
}

RtpSendTrack::~RtpSendTrack()
{
    // Brought to NULL first so its elements stop before the references go; a pipeline that holds
    // the bin keeps its own reference.
    gst_element_set_state(m_bin, GST_STATE_NULL);
    gst_object_unref(m_payloader);
    gst_object_unref(m_caps);
    gst_object_unref(m_bin);
}

GstCaps* RtpSendTrack::caps() const
{
    // For example, kind "video", "VP8", 90000 and payload type 96 give application/x-rtp with
    // media=video, encoding-name=VP8, payload=96 and clock-rate=90000.
    GstCaps* result = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, m_kind.toUtf8().constData(),
        "encoding-name", G_TYPE_STRING, m_encodingName.toUtf8().constData(), "payload", G_TYPE_INT, m_payloadType,
        "clock-rate", G_TYPE_INT, m_clockRate, nullptr);
    // Non-interleaved, as phone engines offer it; the profile is the encoder's own (openh264 makes
    // constrained baseline) and is left out so that it does not have to match the peer's string.
    if (m_encodingName == QLatin1String("H264"))
        gst_caps_set_simple(result, "packetization-mode", G_TYPE_STRING, "1", nullptr);
    // Each extension becomes a field named by its id. For example, id 1 gives "extmap-1" with the
    // URI as its value.
    for (const auto& [id, uri] : m_extensions)
        gst_caps_set_simple(result, QByteArray("extmap-" + QByteArray::number(id)).constData(), G_TYPE_STRING,
            uri.toUtf8().constData(), nullptr);
    return result;
}

QString RtpSendTrack::transportWideCcUri()
{
    return QStringLiteral("http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01");
}

void RtpSendTrack::addHeaderExtension(int id, const QString& uri)
{
    GstRTPHeaderExtension* extension = gst_rtp_header_extension_create_from_uri(uri.toUtf8().constData());
    // A null here means no element implements the URI, so the payloader is left unchanged.
    if (!extension)
        throw std::runtime_error(("No RTP header extension implements " + uri).toStdString());
    gst_rtp_header_extension_set_id(extension, guint(id));
    g_signal_emit_by_name(m_payloader, "add-extension", extension);
    gst_object_unref(extension);
    m_extensions.append({ id, uri });
    // Rebuilds the capsfilter's caps so they name the new extension as well.
    setPayloadType(m_payloadType);
}

void RtpSendTrack::setPayloadType(int payloadType)
{
    m_payloadType = payloadType;
    // The payloader's number and the capsfilter's caps are set together, so both carry the same
    // payload type.
    g_object_set(m_payloader, "pt", guint(payloadType), nullptr);
    GstCaps* filter = caps();
    g_object_set(m_caps, "caps", filter, nullptr);
    gst_caps_unref(filter);
}

void RtpSendTrack::link(GstElement* pipeline, GstElement* webrtc)
{
    // A repeated call or a missing webrtcbin does nothing; m_linked is set only after a good link.
    if (m_linked || !webrtc)
        return;
    // The bin is no longer floating: the pipeline takes a reference of its own.
    gst_bin_add(GST_BIN(pipeline), m_bin);
    // Each call requests a fresh sink pad, which gives its own transceiver.
    GstPad* sink = gst_element_request_pad_simple(webrtc, "sink_%u");
    GstPad* source = gst_element_get_static_pad(m_bin, "src");
    const GstPadLinkReturn linked = gst_pad_link(source, sink);
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    // The transceiver is a new reference. Its codec preferences limit what it offers to this
    // track's caps.
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        GstCaps* preferences = caps();
        g_object_set(transceiver, "codec-preferences", preferences, "direction",
            GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
        gst_caps_unref(preferences);
        gst_object_unref(transceiver);
    }
    gst_object_unref(source);
    // Both pads are released before the result is checked, so the throwing path releases them too.
    gst_object_unref(sink);
    if (linked != GST_PAD_LINK_OK)
        throw std::runtime_error(("Unable to add the " + m_kind + " track").toStdString());
    m_linked = true;
    // Brings the bin to the pipeline's current state, for example PLAYING when the pipeline
    // already runs.
    gst_element_sync_state_with_parent(m_bin);
}

GstElement* RtpSendTrack::element(const char* name) const
{
    // The caller must unref the returned element.
    return gst_bin_get_by_name(GST_BIN(m_bin), name);
}
