#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPromise GstPromise;
typedef struct _GstStructure GstStructure;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;

// The unit's side of one peer connection with one station, on GStreamer's webrtcbin, written from
// the wire rules rather than from the station's code so that each side checks the other:
// - the device whose id sorts first (by code units) is polite and only asks for an offer with an
//   empty SDP, then answers; the other one offers;
// - it sends a test picture stamped with the wall-clock time (FrameStamp) and a tone, black frames
//   and silence while the station has not asked for them;
// - its send streams carry the transport-wide congestion-control header extension (offered by the
//   unit, or taken from the station's offer), and it counts the transport-wide feedback the station
//   sends back for them;
// - it receives the station's talk-back sound and picture and reports what it hears and sees.
//
// Signalling leaves through `send`; the unit publishes it to the station. webrtcbin calls back on its
// own threads: every event is handed to the event loop first, where all state lives.
class UnitPeerConnection : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString ownId;
        QString stationId;
        // "VP8" or "H264".
        QString videoCodec = QStringLiteral("VP8");
        // Addresses the ICE agent gathers on; empty takes libnice's own choice (no loopback).
        QStringList iceAddresses;
        // Loudness of the tone, 0 to 1.
        double toneVolume = 0.4;
    };

    explicit UnitPeerConnection(Settings settings, QObject* parent = nullptr);
    ~UnitPeerConnection() override;

    // Builds the engine connection; the impolite side offers at once, the polite side asks for an offer.
    void start();
    // A received rtc message of this station: subtype name and its data, if any. A bye is the
    // owner's: it drops this object.
    void received(const QString& subtype, const std::optional<nlohmann::ordered_json>& data);

    void setSendingAudio(bool enabled);
    void setSendingVideo(bool enabled);
    void setShowingTalkbackVideo(bool showing);
    // While blocked, candidates are neither sent nor added, so ICE cannot succeed; unblocking hands
    // on what was held back.
    void setIceBlocked(bool blocked);
    // While held, no RTP packet leaves (a frozen capture); signalling, RTCP and ICE go on.
    void setHoldingMedia(bool held);

    bool isPolite() const { return m_settings.ownId < m_settings.stationId; }

Q_SIGNALS:
    void send(const QString& subtype, const std::optional<QString>& dataText);

private:
    struct Track;
    struct Context {
        UnitPeerConnection* self;
        int generation;
    };

    void build();
    void tearDown();
    void rebuild(const char* why);
    std::unique_ptr<Track> makeVideoTrack();
    std::unique_ptr<Track> makeAudioTrack();
    void negotiate();
    void handleDescription(const nlohmann::ordered_json& data);
    void applyRemote(GstWebRTCSessionDescription* description, bool isOffer);
    void sendDescription(const GstWebRTCSessionDescription* description);
    void addCandidates(const nlohmann::ordered_json& list);
    void onLocalCandidate(int mLineIndex, const QString& candidate);
    void onState(const QString& kind, const QString& state);
    void watchFeedback();
    void report();
    void reportFeedback();
    int signalingState() const;
    QString iceState() const;

    GstPromise* promise(std::function<void(const GstStructure*)> then);
    static void post(const Context* context, std::function<void()> event);
    static void handleIceCandidate(GstElement* webrtc, unsigned mLineIndex, char* candidate, void* context);
    static void handleStateNotify(GstElement* webrtc, void* changed, void* context);
    static void handleIncomingPad(GstElement* webrtc, GstPad* pad, void* context);
    static void handleDecodedPad(GstElement* decodebin, GstPad* pad, void* context);
    static int talkbackAudioProbe(GstPad* pad, void* info, void* context);
    static int talkbackVideoProbe(GstPad* pad, void* info, void* context);
    // "on-feedback-rtcp" of the RTP session, on a streaming thread.
    static void handleFeedback(void* session, unsigned type, unsigned fbtype, unsigned senderSsrc, unsigned mediaSsrc,
        void* fci, void* context);

    Settings m_settings;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    std::unique_ptr<Track> m_video;
    std::unique_ptr<Track> m_audio;
    int m_generation = 0;
    std::vector<std::unique_ptr<Context>> m_contexts;

    bool m_busy = false;
    bool m_sendingAudio = false;
    bool m_sendingVideo = false;
    bool m_showingVideo = false;
    bool m_iceBlocked = false;
    bool m_holdingMedia = false;
    // The engine connection's RTP session is watched for feedback (once it is connected).
    bool m_watchingFeedback = false;
    std::vector<std::pair<int, QString>> m_heldLocal;
    nlohmann::ordered_json m_heldRemote = nlohmann::ordered_json::array();

    // Written on the event loop, read by the frame probe on the picture's streaming thread.
    std::atomic<bool> m_showingPicture { false };
    // Written on streaming threads, read by the report timer.
    std::atomic<int> m_talkbackBuffers { 0 };
    std::atomic<int> m_talkbackPeakPermille { 0 };
    std::atomic<int> m_talkbackFrames { 0 };
    // Whether the last decoded picture of the station showed anything but black.
    std::atomic<bool> m_talkbackPicture { false };
    std::atomic<int> m_twccFeedback { 0 };
    QTimer m_reportTimer;
    QTimer m_feedbackTimer;
};
