#pragma once

#include <gst/sdp/gstsdpmessage.h>

// webrtcbin names transport-wide feedback ("a=rtcp-fb:<pt> transport-cc") for every codec, whether
// or not the transport-wide header extension is negotiated. Without the extension no such feedback
// can be sent, and a sender told to expect it may hold back its bandwidth estimate for it.
class TransportCcFeedback {
public:
    // Removes the transport-cc feedback of every media section that does not name the extension.
    static void dropWithoutExtension(GstSDPMessage* sdp);
};
