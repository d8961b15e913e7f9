#pragma once

#include "media/IceConnectionState.h"
#include "media/PeerConnectionState.h"
#include "media/WatchdogTimer.h"
#include "messaging/model/IceCandidate.h"
#include "messaging/model/RtcMessageSubtype.h"
#include "messaging/model/SessionDescriptionMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Messenger;
class PeerConnectionReconnecter;
class RtcMessage;
class VideoRenderer;

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPromise GstPromise;
typedef struct _GstStructure GstStructure;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;
typedef struct _GstDeviceMonitor GstDeviceMonitor;

// The WebRTC peer connection between this station and one camera unit, on GStreamer's webrtcbin.
// It captures the station's own camera and microphone (sent only once enabled), negotiates over the
// `rtc` messages of the subject's Messenger with a fixed politeness rule (the device whose id sorts
// first only asks for an offer; the other one offers), trickles ICE candidates, shows the unit's
// picture and plays its sound.
//
// webrtcbin calls back on its own threads; every such event is handed to the UI loop, where all
// state of this object lives. Events of an engine connection that has since been torn down are
// dropped there.
class PeerConnection : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<PeerConnection> make(std::shared_ptr<Messenger> messenger, QList<QVariantMap> iceServers,
        QString ownId, QString peerId, VideoRenderer* localRenderer, VideoRenderer* remoteRenderer,
        std::unique_ptr<WatchdogTimer> watchdogTimer = nullptr);
    ~PeerConnection() override;

    // Every received rtc message of the subject session.
    void messageReceived(const RtcMessage& message);
    void didReceivedSessionDescription(const SessionDescriptionMessage& message);

    // Switch the station's own sound and picture towards the unit without renegotiating: a
    // disabled microphone sends silence, a disabled camera black frames (and the camera is released).
    void setSendingAudioEnabled(bool enabled);
    void setSendingVideoEnabled(bool enabled);

    PeerConnectionState connectionState() const { return m_connectionState; }
    IceConnectionState iceConnectionState() const { return m_iceConnectionState; }

    void stop();
    void close();

    bool isPrepared() const { return m_prepared; }
    bool isPolite() const { return m_ownId < m_peerId; }
    // The camera unit this connection was made for.
    const QString& peerId() const { return m_peerId; }
    PeerConnectionReconnecter* reconnecter() const { return m_reconnecter.get(); }
    // Remote sound as it reaches the audio sink: buffers so far and the peak of the last one (0..1).
    int remoteAudioBufferCount() const { return m_remoteAudioBuffers; }
    double remoteAudioPeak() const { return m_remoteAudioPeak; }
    // When the unit's last sound packet left webrtcbin (before any decoder could conceal a gap), in
    // milliseconds of std::chrono::steady_clock; absent before the first. Stamped on the streaming
    // thread and safe to read from any thread.
    std::optional<qint64> lastRemoteSoundAt() const;

Q_SIGNALS:
    void connectionStateChanged(PeerConnectionState state);
    void iceConnectionStateChanged(IceConnectionState state);
    void preparationFinished();
    // Sound buffers decoded since the last report (several when the UI loop was busy) and their
    // loudest peak.
    void remoteAudioBufferReceived(double peak, int buffers);
    // The observables are complete: nothing more is reported.
    void stopped();

private:
    struct LocalTrack;
    // What webrtcbin's callbacks get: this object and the engine connection they belong to.
    struct EngineContext {
        PeerConnection* self;
        int generation;
    };

    PeerConnection(std::shared_ptr<Messenger> messenger, QList<QVariantMap> iceServers, QString ownId, QString peerId,
        VideoRenderer* localRenderer, VideoRenderer* remoteRenderer);

    void initialize();
    void preparePeerConnection();
    void initRenderers();
    bool initLocalConnection();
    void prepareLocalVideo();
    // The video track in the codec named ("VP8" or "H264"), disabled.
    std::unique_ptr<LocalTrack> makeVideoTrack(const QString& codec);
    void prepareLocalAudio();
    // A track whose bin is `description` (an element "deviceinput" takes the camera or microphone,
    // an input-selector "selector" its stand-in on sink_1, an "encoder"), sending the stand-in.
    static std::unique_ptr<LocalTrack> makeLocalTrack(GstElement* device, const QString& description,
        const QString& kind, const QString& encodingName, int clockRate, int payloadType);
    // Starts the track's camera or microphone and sends it, or sends the stand-in and releases it.
    static void switchDevice(LocalTrack& track, bool enabled);
    static void selectStandIn(LocalTrack& track, bool standIn);
    void connectionAddTrack(LocalTrack& track);
    void linkTrack(LocalTrack& track);
    void logSenderCapabilities();
    void createStoredOffer();
    void finishPreparation();
    void negotiate();
    void applyOffer(GstWebRTCSessionDescription* offer);
    void onRenegotiationNeeded();
    void rebuildEngineConnection();

    void sendRtcMessage(RtcMessageSubtype subtype, std::optional<QString> dataText);
    void sendSdpMessage(const GstWebRTCSessionDescription* description);
    void didReceivedAddIceCandidates(const QList<IceCandidate>& candidates);
    void answerOffer(const QString& receivedType);
    void logDescriptionFailure(const QString& errorText);
    void finishDescription();
    void onLocalCandidate(int mLineIndex, const QString& candidate);
    void onTrack(const QString& trackId);
    void onRemoteAudio(double peak, int buffers);
    void setIceConnectionState(IceConnectionState state);
    void setConnectionState(PeerConnectionState state);
    void tearDownEngineConnection();
    void cleanUp();
    int signalingState() const;
    QString localDescriptionText() const;

    // GStreamer's side: each runs on a GStreamer thread and only posts to the UI loop.
    // Replies of this engine connection only: one torn down since gets none.
    GstPromise* promiseOnUiLoop(std::function<void(const GstStructure* reply)> then);
    static void post(const EngineContext* context, std::function<void()> event);
    static void handleNegotiationNeeded(GstElement* webrtc, void* context);
    static void handleIceCandidate(GstElement* webrtc, unsigned mLineIndex, char* candidate, void* context);
    static void handleStateNotify(GstElement* webrtc, void* changed, void* context);
    static void handleIncomingPad(GstElement* webrtc, GstPad* pad, void* context);
    static void handleDecodedPad(GstElement* decodebin, GstPad* pad, void* context);
    static int handleRemoteAudioBuffer(GstPad* pad, void* info, void* context);
    static int handleRemoteSoundPacket(GstPad* pad, void* info, void* context);
    static int handleRemoteSample(void* appsink, void* context);
    static int handleLocalSample(void* appsink, void* context);
    // What a GStreamer thread hands to the UI loop and the loop has not taken yet. Only the latest
    // frame waits, with one event posted for it, so a busy loop never piles frames up (each a
    // copy of a picture) and shows the newest once it is free.
    struct FrameSlot {
        QVideoFrame frame;
        bool posted = false;
    };
    struct SoundSlot {
        double peak = 0;
        int buffers = 0;
        bool posted = false;
    };
    // Hands one decoded frame of an appsink to the renderer the member names, on the UI loop.
    static int showSample(void* appsink, void* context, QPointer<VideoRenderer> PeerConnection::*renderer,
        FrameSlot PeerConnection::*slot);
    static int handleBusMessage(void* bus, void* message, void* context);
    static int handleDeviceMessage(void* bus, void* message, void* context);

    std::shared_ptr<Messenger> m_messenger;
    QList<QVariantMap> m_iceServers;
    QString m_ownId;
    QString m_peerId;
    QPointer<VideoRenderer> m_localRenderer;
    QPointer<VideoRenderer> m_remoteRenderer;

    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    GstDeviceMonitor* m_deviceMonitor = nullptr;
    unsigned m_busWatch = 0;
    unsigned m_deviceWatch = 0;
    std::unique_ptr<LocalTrack> m_videoSender;
    std::unique_ptr<LocalTrack> m_audioSender;
    GstWebRTCSessionDescription* m_offer = nullptr;
    // The stored offer has not been applied yet; later negotiations create a fresh one.
    bool m_offerUnused = false;
    bool m_sendingAudio = false;
    bool m_sendingVideo = false;

    bool m_prepared = false;
    bool m_busy = false;
    bool m_offerPending = false;
    bool m_speakerOn = false;
    bool m_stopped = false;
    // Counts engine connections: events posted by a torn-down one carry an older number.
    int m_generation = 0;
    // Kept for the object's life: a late callback of an old engine connection still finds its own.
    std::vector<std::unique_ptr<EngineContext>> m_contexts;

    PeerConnectionState m_connectionState = PeerConnectionState::fresh;
    IceConnectionState m_iceConnectionState = IceConnectionState::fresh;
    std::unique_ptr<PeerConnectionReconnecter> m_reconnecter;

    std::mutex m_handOver;
    FrameSlot m_remoteFrame;
    FrameSlot m_localFrame;
    SoundSlot m_remoteSound;

    int m_remoteAudioBuffers = 0;
    double m_remoteAudioPeak = 0;
    // 0 until the first packet; written by the streaming thread only.
    std::atomic<qint64> m_lastRemoteSoundMs { 0 };
};
