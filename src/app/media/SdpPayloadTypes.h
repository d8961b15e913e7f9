#pragma once

#include <QString>

#include <optional>

// Reads the payload type a session description gives a codec ("a=rtpmap:96 VP8/90000"). webrtcbin
// answers a stream as receive-only, without any error, when the local sink pad carries another
// payload type than the remote offer, so the station's payloaders take the offer's numbers.
class SdpPayloadTypes {
public:
    // The first payload type of the encoding (case-insensitive) in the m-line of the media kind.
    static std::optional<int> find(const QString& sdp, const QString& media, const QString& encodingName);
};
