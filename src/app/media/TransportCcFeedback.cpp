/*
 * Removes "rtcp-fb … transport-cc" from each media section of a parsed SDP that has no extmap line
 * naming the transport-wide URI. Sections that name it are left as they are, the message is edited
 * in place, and a null message does nothing.
 */
#include "media/TransportCcFeedback.h"

#include "media/RtpSendTrack.h"

#include <QByteArray>

void TransportCcFeedback::dropWithoutExtension(GstSDPMessage* sdp)
{
    if (!sdp)
        return;
    const QByteArray uri = RtpSendTrack::transportWideCcUri().toUtf8();
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
        // The message owns its sections; editing one in place is how GstSDP is meant to be used.
        auto* media = const_cast<GstSDPMedia*>(gst_sdp_message_get_media(sdp, m));
        bool extension = false;
        // Stops at the first extmap that names the URI.
        for (guint a = 0; a < gst_sdp_media_attributes_len(media) && !extension; ++a) {
            const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, a);
            // The value is "<id> <uri>" or "<id>/<direction> <uri>", so matching on the ending
            // covers both forms.
            extension = g_strcmp0(attribute->key, "extmap") == 0 && attribute->value
                && QByteArray(attribute->value).endsWith(" " + uri);
        }
        if (extension)
            continue;
        // Going backwards means a removal does not shift attributes not yet visited. For example,
        // with matches at 5 and 6, removing 6 first leaves 5 where it was.
        for (guint a = gst_sdp_media_attributes_len(media); a-- > 0;) {
            const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, a);
            if (g_strcmp0(attribute->key, "rtcp-fb") == 0 && attribute->value
                && QByteArray(attribute->value).endsWith(" transport-cc"))
                gst_sdp_media_remove_attribute(media, a);
        }
    }
}
