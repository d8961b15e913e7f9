#pragma once

#include <QList>
#include <QString>

#include <utility>

typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;

// One outgoing track of a webrtcbin: a bin whose description ends in a payloader named "payloader"
// and a capsfilter named "caps", giving RTP of one codec on its "src" pad. It is linked to a new
// sink pad of webrtcbin once its payload type is settled: webrtcbin answers a stream as receive-only,
// without any error, when the sink pad carries another payload type than the remote offer.
class RtpSendTrack {
public:
    // Takes the bin (a new floating one from gst_parse_bin_from_description) and adds its "src" pad.
    RtpSendTrack(GstElement* bin, QString kind, QString encodingName, int clockRate, int payloadType);
    ~RtpSendTrack();
    RtpSendTrack(const RtpSendTrack&) = delete;
    RtpSendTrack& operator=(const RtpSendTrack&) = delete;

    // The RTP caps of the track: what its capsfilter passes and what its transceiver offers (new reference).
    GstCaps* caps() const;
    void setPayloadType(int payloadType);
    // Has the payloader write an RTP header extension (named by its URI) under this id, and names it
    // in the caps, so the offer or answer carries it as "a=extmap:<id> <uri>". Before link(); throws
    // when no GStreamer element implements the URI.
    void addHeaderExtension(int id, const QString& uri);
    // The header extension that numbers packets across streams, so the receiver's feedback
    // (transport-wide RTCP, which the RTP session sends once the extension is negotiated) tells the
    // sender what arrived when: what a sender estimates its bandwidth from.
    static QString transportWideCcUri();
    // The id a side gives it when it offers.
    static constexpr int kTransportWideCcId = 1;
    // Adds the bin to the pipeline and links it to a new sink pad of webrtc, whose transceiver then
    // sends and receives in this codec. Throws when the link fails; does nothing once linked.
    void link(GstElement* pipeline, GstElement* webrtc);

    // An element of the bin by name (a new reference), or null.
    GstElement* element(const char* name) const;
    GstElement* bin() const { return m_bin; }
    const QString& kind() const { return m_kind; }
    const QString& encodingName() const { return m_encodingName; }
    int payloadType() const { return m_payloadType; }
    bool isLinked() const { return m_linked; }

private:
    GstElement* m_bin;
    GstElement* m_payloader;
    GstElement* m_caps;
    QString m_kind;
    QString m_encodingName;
    int m_clockRate;
    int m_payloadType;
    // Header extensions as id and URI.
    QList<std::pair<int, QString>> m_extensions;
    bool m_linked = false;
};
