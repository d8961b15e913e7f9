#pragma once

#include <QString>

#include <optional>

// Reads the payload type a session description gives a codec ("a=rtpmap:96 VP8/90000"), and the id
// it gives an RTP header extension ("a=extmap:3 URI"). webrtcbin answers a stream as receive-only,
// without any error, when the local sink pad carries another payload type or extension id than the
// remote offer, so an answering side's payloaders take the offer's numbers.
class SdpPayloadTypes {
public:
    // The first payload type of the encoding (case-insensitive) in the m-line of the media kind. For
    // H264 the first one in non-interleaved mode ("packetization-mode=1", what our payloader and
    // depayloader speak) with a profile our decoder takes comes first; else the first H264.
    static std::optional<int> find(const QString& sdp, const QString& media, const QString& encodingName);
    // The id of the header extension with this URI in the m-line of the media kind.
    static std::optional<int> extensionId(const QString& sdp, const QString& media, const QString& uri);
};
