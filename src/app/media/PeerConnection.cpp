#include "media/PeerConnection.h"

#include "logging/Logger.h"
#include "media/IceServerUrls.h"
#include "media/PeerConnectionReconnecter.h"
#include "media/QtWatchdogTimer.h"
#include "media/SdpPayloadTypes.h"
#include "media/TransportCcFeedback.h"
#include "media/RtpSendTrack.h"
#include "media/VideoRenderer.h"
#include "media/WebRtcBin.h"
#include "messaging/Messenger.h"
#include "messaging/RtcMessage.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <utility>

#include <chrono>
#include <cstring>

// One of the station's own tracks: its RTP bin, and the parts that switch it on and off.
struct PeerConnection::LocalTrack {
    std::unique_ptr<RtpSendTrack> rtp;
    // The camera or microphone (released while disabled), the selector between it (sink_0) and its
    // stand-in (sink_1: black frames or silence), and the encoder.
    GstElement* device = nullptr;
    GstElement* selector = nullptr;
    GstElement* encoder = nullptr;
    bool enabled = false;

    ~LocalTrack()
    {
        for (GstElement* element : { selector, encoder }) {
            if (element)
                gst_object_unref(element);
        }
    }
};

std::shared_ptr<PeerConnection> PeerConnection::make(std::shared_ptr<Messenger> messenger,
    QList<QVariantMap> iceServers, QString ownId, QString peerId, VideoRenderer* localRenderer,
    VideoRenderer* remoteRenderer, std::unique_ptr<WatchdogTimer> watchdogTimer)
{
    std::shared_ptr<PeerConnection> connection(new PeerConnection(std::move(messenger), std::move(iceServers),
        std::move(ownId), std::move(peerId), localRenderer, remoteRenderer));
    connection->initialize();
    // Preparation starts from the event loop so that the caller can connect to the observables first.
    QMetaObject::invokeMethod(
        connection.get(), [raw = connection.get()] { raw->preparePeerConnection(); }, Qt::QueuedConnection);
    if (!watchdogTimer)
        watchdogTimer = std::make_unique<QtWatchdogTimer>();
    connection->m_reconnecter = std::make_unique<PeerConnectionReconnecter>(std::move(watchdogTimer));
    connection->m_reconnecter->configure(connection.get(), [raw = connection.get()] { raw->onRenegotiationNeeded(); });
    return connection;
}

PeerConnection::PeerConnection(std::shared_ptr<Messenger> messenger, QList<QVariantMap> iceServers, QString ownId,
    QString peerId, VideoRenderer* localRenderer, VideoRenderer* remoteRenderer)
    : m_messenger(std::move(messenger))
    , m_iceServers(std::move(iceServers))
    , m_ownId(std::move(ownId))
    , m_peerId(std::move(peerId))
    , m_localRenderer(localRenderer)
    , m_remoteRenderer(remoteRenderer)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

PeerConnection::~PeerConnection()
{
    // The engine's threads end with the pipeline, before the members they post to go.
    if (m_reconnecter)
        m_reconnecter->invalidateTimer();
    tearDownEngineConnection();
    if (m_deviceMonitor) {
        gst_device_monitor_stop(m_deviceMonitor);
        if (m_deviceWatch)
            g_source_remove(m_deviceWatch);
        gst_object_unref(m_deviceMonitor);
    }
}

// --- construction and preparation -------------------------------------------------------------

void PeerConnection::initialize()
{
    Logger::verbose(LogType::webrtc, QStringLiteral("Init State"));
    m_deviceMonitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(m_deviceMonitor, "Video/Source", nullptr);
    gst_device_monitor_add_filter(m_deviceMonitor, "Audio/Source", nullptr);
    GstBus* bus = gst_device_monitor_get_bus(m_deviceMonitor);
    m_contexts.push_back(std::make_unique<EngineContext>(EngineContext { this, -1 }));
    // Bus watches run on the default GLib context, which is the UI loop's dispatcher.
    m_deviceWatch = gst_bus_add_watch(
        bus, reinterpret_cast<GstBusFunc>(&PeerConnection::handleDeviceMessage), m_contexts.back().get());
    gst_object_unref(bus);
    if (!gst_device_monitor_start(m_deviceMonitor))
        Logger::verbose(LogType::webrtc, QStringLiteral("No media device watch on this system"));
}

int PeerConnection::handleDeviceMessage(void*, void* message, void* context)
{
    auto* self = static_cast<EngineContext*>(context)->self;
    const auto type = GST_MESSAGE_TYPE(static_cast<GstMessage*>(message));
    if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED) {
        Logger::verbose(LogType::webrtc, QStringLiteral("++++++ ondevicechange ++++++"));
        if (self->m_deviceMonitor)
            g_list_free_full(gst_device_monitor_get_devices(self->m_deviceMonitor), gst_object_unref);
    }
    return G_SOURCE_CONTINUE;
}

void PeerConnection::preparePeerConnection()
{
    if (m_stopped)
        return;
    try {
        initRenderers();
        if (!m_webrtc && !initLocalConnection())
            throw std::runtime_error("No engine connection");
        // The polite side only asks the unit to offer. Asked first, the unit makes its offer while our
        // tracks are built (its offer is read on this loop, after them).
        if (isPolite())
            negotiate();
        prepareLocalVideo();
        prepareLocalAudio();
        // Only phones have a loudspeaker to switch to; the desktop plays through its output.
        m_speakerOn = !m_speakerOn;
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        logSenderCapabilities();
        // Also on the polite side: preparation ends once the engine has made it, after the engine's
        // own negotiation-needed for the new tracks, which must not ask the unit a second time.
        createStoredOffer();
    } catch (const std::exception& error) {
        Logger::error(LogType::webrtc, QString::fromUtf8(error.what()));
        finishPreparation();
    }
}

void PeerConnection::initRenderers()
{
    Logger::verbose(LogType::webrtc, QStringLiteral("Init Renderers"));
    if (m_localRenderer)
        m_localRenderer->initialize();
    if (m_remoteRenderer)
        m_remoteRenderer->initialize();
}

bool PeerConnection::initLocalConnection()
{
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc) {
        Logger::error(LogType::webrtc, QStringLiteral("Unable to create the engine connection: webrtcbin is missing"));
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        return false;
    }
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    const IceServerUrls urls = IceServerUrls::fromEntries(m_iceServers);
    if (urls.stunServer)
        g_object_set(m_webrtc, "stun-server", urls.stunServer->toUtf8().constData(), nullptr);
    for (const QString& turn : urls.turnServers) {
        gboolean added = FALSE;
        g_signal_emit_by_name(m_webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
        if (!added)
            Logger::error(LogType::webrtc, QStringLiteral("TURN server not accepted"));
    }
    // A machine without another interface than loopback (a test run) names its addresses here.
    QStringList localAddresses
        = qEnvironmentVariable("WIMSY_ICE_LOCAL_ADDRESSES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& address : localAddresses)
        address = address.trimmed();
    WebRtcBin::useLocalAddresses(m_webrtc, localAddresses);
    WebRtcBin::paceTransportFeedback(m_webrtc, 100);
    GObject* iceAgent = nullptr;
    g_object_get(m_webrtc, "ice-agent", &iceAgent, nullptr);
    // By default libnice keeps a path "connected" for ever once the unit has gone silent (its
    // keepalives expect no answer): a phone that lost its network would look connected all night.
    // Keepalives that expect an answer let ICE fail instead, and the reconnecter then rebuilds.
    GObject* niceAgent = nullptr;
    if (iceAgent && g_object_class_find_property(G_OBJECT_GET_CLASS(iceAgent), "agent"))
        g_object_get(iceAgent, "agent", &niceAgent, nullptr);
    if (niceAgent) {
        g_object_set(niceAgent, "keepalive-conncheck", TRUE, nullptr);
        g_object_unref(niceAgent);
    }
    if (iceAgent)
        g_object_unref(iceAgent);

    ++m_generation;
    m_contexts.push_back(std::make_unique<EngineContext>(EngineContext { this, m_generation }));
    EngineContext* context = m_contexts.back().get();
    g_signal_connect(m_webrtc, "on-negotiation-needed", G_CALLBACK(&PeerConnection::handleNegotiationNeeded), context);
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(&PeerConnection::handleIceCandidate), context);
    g_signal_connect(m_webrtc, "notify::signaling-state", G_CALLBACK(&PeerConnection::handleStateNotify), context);
    g_signal_connect(m_webrtc, "notify::ice-gathering-state", G_CALLBACK(&PeerConnection::handleStateNotify), context);
    g_signal_connect(m_webrtc, "notify::ice-connection-state", G_CALLBACK(&PeerConnection::handleStateNotify), context);
    g_signal_connect(m_webrtc, "notify::connection-state", G_CALLBACK(&PeerConnection::handleStateNotify), context);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&PeerConnection::handleIncomingPad), context);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    m_busWatch = gst_bus_add_watch(bus, reinterpret_cast<GstBusFunc>(&PeerConnection::handleBusMessage), context);
    gst_object_unref(bus);
    return true;
}

int PeerConnection::handleBusMessage(void*, void* message, void* context)
{
    auto* engine = static_cast<EngineContext*>(context);
    auto* gstMessage = static_cast<GstMessage*>(message);
    if (GST_MESSAGE_TYPE(gstMessage) == GST_MESSAGE_ERROR && engine->generation == engine->self->m_generation) {
        GError* error = nullptr;
        gst_message_parse_error(gstMessage, &error, nullptr);
        Logger::error(
            LogType::webrtc, QStringLiteral("Media engine error: ") + QString::fromUtf8(error ? error->message : ""));
        if (error)
            g_error_free(error);
    }
    return G_SOURCE_CONTINUE;
}

void PeerConnection::prepareLocalVideo()
{
    if (m_videoSender)
        return;
    m_videoSender = makeVideoTrack(QStringLiteral("VP8"));
    connectionAddTrack(*m_videoSender);
    if (m_localRenderer)
        m_localRenderer->setShowing(true);
}

std::unique_ptr<PeerConnection::LocalTrack> PeerConnection::makeVideoTrack(const QString& codec)
{
    const QString source = qEnvironmentVariable("WIMSY_VIDEO_SOURCE", QStringLiteral("autovideosrc"));
    GError* error = nullptr;
    GstElement* camera = gst_parse_bin_from_description(source.toUtf8().constData(), TRUE, &error);
    if (!camera) {
        const QString text = QString::fromUtf8(error ? error->message : "no camera");
        g_clear_error(&error);
        throw std::runtime_error(("Unable to capture video: " + text).toStdString());
    }
    const bool h264 = codec == QLatin1String("H264");
    // VP8 is what every unit's engine takes; H264 only for a unit that offers nothing else.
    const QString encoder = h264
        ? QStringLiteral("openh264enc name=encoder bitrate=800000 complexity=low gop-size=60 ! h264parse "
                         "! rtph264pay name=payloader pt=102 config-interval=-1 aggregate-mode=zero-latency")
        : QStringLiteral("vp8enc name=encoder deadline=1 cpu-used=8 target-bitrate=800000 keyframe-max-dist=60 "
                         "error-resilient=partitions ! rtpvp8pay name=payloader pt=96 mtu=1200 picture-id-mode=15-bit");
    // The camera runs only while the picture is sent; until then black frames, one a second as a
    // disabled track of a browser's engine sends them, keep the stream and its negotiated format
    // alive. Both inputs arrive on threads of their own (the camera's queue, the stand-in's
    // imagefreeze), so the encoder needs no queue of its own.
    const QString description
        = QStringLiteral("videoconvert name=deviceinput ! videoscale ! videorate "
                         "! video/x-raw,width=640,height=360,framerate=30/1,format=I420 ! tee name=cameratee "
                         "cameratee. ! queue leaky=downstream max-size-buffers=2 ! selector.sink_0 "
                         "cameratee. ! queue leaky=downstream max-size-buffers=2 "
                         "! appsink name=preview sync=false async=false drop=true max-buffers=1 "
                         "videotestsrc pattern=black num-buffers=1 "
                         "! video/x-raw,width=640,height=360,framerate=30/1,format=I420 "
                         "! imagefreeze is-live=true ! video/x-raw,framerate=1/1 ! selector.sink_1 "
                         "input-selector name=selector ! ")
        + encoder + QStringLiteral(" ! capsfilter name=caps");
    auto track = makeLocalTrack(camera, description, QStringLiteral("video"),
        h264 ? QStringLiteral("H264") : QStringLiteral("VP8"), 90000, h264 ? 102 : 96);
    GstElement* preview = track->rtp->element("preview");
    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample
        = reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&PeerConnection::handleLocalSample);
    gst_app_sink_set_callbacks(GST_APP_SINK(preview), &callbacks, m_contexts.back().get(), nullptr);
    gst_object_unref(preview);
    return track;
}

std::unique_ptr<PeerConnection::LocalTrack> PeerConnection::makeLocalTrack(GstElement* device,
    const QString& description, const QString& kind, const QString& encodingName, int clockRate, int payloadType)
{
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), FALSE, &error);
    if (!bin) {
        const QString text = QString::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
        gst_object_unref(device);
        throw std::runtime_error(QStringLiteral("Unable to build the %1 sender: %2").arg(kind, text).toStdString());
    }
    gst_bin_add(GST_BIN(bin), device);
    GstElement* input = gst_bin_get_by_name(GST_BIN(bin), "deviceinput");
    gst_element_link(device, input);
    gst_object_unref(input);
    // Started by the first switch on.
    gst_element_set_locked_state(device, TRUE);

    auto track = std::make_unique<LocalTrack>();
    track->rtp = std::make_unique<RtpSendTrack>(bin, kind, encodingName, clockRate, payloadType);
    track->device = device;
    track->selector = track->rtp->element("selector");
    track->encoder = track->rtp->element("encoder");
    selectStandIn(*track, true);
    return track;
}

void PeerConnection::prepareLocalAudio()
{
    if (m_audioSender)
        return;
    const QString source = qEnvironmentVariable("WIMSY_AUDIO_SOURCE", QStringLiteral("autoaudiosrc"));
    GError* error = nullptr;
    GstElement* microphone = gst_parse_bin_from_description(source.toUtf8().constData(), TRUE, &error);
    if (!microphone) {
        const QString text = QString::fromUtf8(error ? error->message : "no microphone");
        g_clear_error(&error);
        throw std::runtime_error(("Unable to capture audio: " + text).toStdString());
    }
    // The microphone runs only while the parent talks; until then silence keeps the unit's decoder
    // fed and the stream alive, so switching sound on needs no renegotiation. Silence goes in
    // 60 ms packets (a third of the packets to encrypt and send) from the encoder's cheapest
    // analysis, speech in 20 ms ones at its best (setSendingAudioEnabled switches them).
    const QString description = QStringLiteral(
        "audioconvert name=deviceinput ! audioresample ! audio/x-raw,rate=48000,channels=1,format=S16LE "
        "! selector.sink_0 "
        "audiotestsrc wave=silence is-live=true samplesperbuffer=2880 "
        "! audio/x-raw,rate=48000,channels=1,format=S16LE ! selector.sink_1 "
        "input-selector name=selector ! opusenc name=encoder frame-size=60 complexity=0 "
        "! rtpopuspay name=payloader pt=111 ! capsfilter name=caps");
    m_audioSender
        = makeLocalTrack(microphone, description, QStringLiteral("audio"), QStringLiteral("OPUS"), 48000, 111);
    connectionAddTrack(*m_audioSender);
}

void PeerConnection::connectionAddTrack(LocalTrack& track)
{
    // Added disabled: the station offers its camera and microphone from the start but sends black
    // and silence until the subject session enables them.
    track.enabled = false;
    // The polite side answers the unit's offer, and webrtcbin answers a stream whose sink pad carries
    // another payload type than the offer's as receive-only: its tracks wait for the offer's numbers.
    if (!isPolite()) {
        // The offer names transport-wide congestion control, so the unit's sender gets our feedback
        // and finds its bandwidth within a second instead of creeping up from loss alone.
        track.rtp->addHeaderExtension(RtpSendTrack::kTransportWideCcId, RtpSendTrack::transportWideCcUri());
        linkTrack(track);
    }
}

void PeerConnection::linkTrack(LocalTrack& track)
{
    track.rtp->link(m_pipeline, m_webrtc);
}

void PeerConnection::logSenderCapabilities()
{
    for (const LocalTrack* track : { m_audioSender.get(), m_videoSender.get() }) {
        if (!track)
            continue;
        GstCaps* caps = track->rtp->caps();
        gchar* text = gst_caps_to_string(caps);
        Logger::verbose(LogType::webrtc,
            QStringLiteral("sender %1 capabilities: %2").arg(track->rtp->kind(), QString::fromUtf8(text)));
        g_free(text);
        gst_caps_unref(caps);
    }
}

void PeerConnection::createStoredOffer()
{
    GstPromise* promise = promiseOnUiLoop([this](const GstStructure* reply) {
        GstWebRTCSessionDescription* offer = nullptr;
        if (reply)
            gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        if (!offer) {
            Logger::error(LogType::webrtc, QStringLiteral("Unable to create an offer"));
        } else {
            if (m_offer)
                gst_webrtc_session_description_free(m_offer);
            TransportCcFeedback::dropWithoutExtension(offer->sdp);
            m_offer = offer;
            m_offerUnused = true;
        }
        // The polite side asked the unit before its tracks were built.
        if (!isPolite())
            negotiate();
        finishPreparation();
    });
    g_signal_emit_by_name(m_webrtc, "create-offer", nullptr, promise);
}

void PeerConnection::finishPreparation()
{
    m_prepared = true;
    // Enabling before the tracks existed changed nothing; the flags still say what the session wants.
    Q_EMIT preparationFinished();
}

// --- negotiation ---------------------------------------------------------------------------------

void PeerConnection::negotiate()
{
    if (!m_webrtc && m_offer && !m_offerPending)
        return;
    if (isPolite()) {
        Logger::debug(LogType::webrtc, QStringLiteral("Sending empty SDP to signalise polite peer"));
        sendSdpMessage(nullptr);
        return;
    }
    if (!m_webrtc || !m_offer) {
        Logger::error(LogType::webrtc, QStringLiteral("Unable to negotiate: no engine connection or no offer"));
        return;
    }
    if (m_offerUnused) {
        m_offerUnused = false;
        applyOffer(gst_webrtc_session_description_copy(m_offer));
        return;
    }
    // A renegotiation offers afresh: the engine's state has moved on since the stored offer.
    GstPromise* promise = promiseOnUiLoop([this](const GstStructure* reply) {
        GstWebRTCSessionDescription* offer = nullptr;
        if (reply)
            gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        if (!offer) {
            Logger::error(LogType::webrtc, QStringLiteral("Unable to create an offer"));
            return;
        }
        gst_webrtc_session_description_free(m_offer);
        m_offer = gst_webrtc_session_description_copy(offer);
        applyOffer(offer);
    });
    g_signal_emit_by_name(m_webrtc, "create-offer", nullptr, promise);
}

void PeerConnection::applyOffer(GstWebRTCSessionDescription* offer)
{
    Logger::debug(LogType::webrtc, QStringLiteral("Set local description"));
    GstPromise* promise = promiseOnUiLoop([this, offer](const GstStructure* reply) {
        if (const auto error = WebRtcBin::replyError(reply)) {
            Logger::error(LogType::webrtc, QStringLiteral("Unable to set the local offer: ") + *error);
        } else {
            m_offerPending = true;
            sendSdpMessage(offer);
        }
        gst_webrtc_session_description_free(offer);
    });
    g_signal_emit_by_name(m_webrtc, "set-local-description", offer, promise);
}

void PeerConnection::onRenegotiationNeeded()
{
    if (!m_prepared || m_stopped)
        return;
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    if (m_webrtc)
        g_object_get(m_webrtc, "connection-state", &state, nullptr);
    GEnumValue* value = g_enum_get_value(G_ENUM_CLASS(g_type_class_peek(GST_TYPE_WEBRTC_PEER_CONNECTION_STATE)), state);
    Logger::debug(LogType::webrtc,
        QStringLiteral("Renegotiation Needed Connection State ") + QString::fromUtf8(value ? value->value_nick : ""));
    if (m_connectionState == PeerConnectionState::connected)
        return;
    // This engine cannot restart ICE: a failed connection only recovers on a new one.
    if (m_iceConnectionState == IceConnectionState::failed) {
        rebuildEngineConnection();
        return;
    }
    negotiate();
}

void PeerConnection::rebuildEngineConnection()
{
    Logger::debug(LogType::webrtc, QStringLiteral("ICE failed, rebuilding the engine connection"));
    tearDownEngineConnection();
    m_prepared = false;
    setIceConnectionState(IceConnectionState::fresh);
    setConnectionState(PeerConnectionState::fresh);
    const bool sendingAudio = m_sendingAudio;
    const bool sendingVideo = m_sendingVideo;
    preparePeerConnection();
    // The new tracks start disabled like the first ones; the session's choice still holds.
    setSendingAudioEnabled(sendingAudio);
    setSendingVideoEnabled(sendingVideo);
}

void PeerConnection::sendRtcMessage(RtcMessageSubtype subtype, std::optional<QString> dataText)
{
    const auto message = RtcMessage::outgoing(subtype, m_ownId, std::move(dataText));
    m_messenger->publishPeerMessage(*message, m_peerId);
}

void PeerConnection::sendSdpMessage(const GstWebRTCSessionDescription* description)
{
    if (!description) {
        sendRtcMessage(RtcMessageSubtype::sdp, std::nullopt);
        return;
    }
    sendRtcMessage(RtcMessageSubtype::sdp, WebRtcBin::toMessage(description).toJson());
}

void PeerConnection::messageReceived(const RtcMessage& message)
{
    if (message.sender != m_peerId || m_stopped)
        return;
    try {
        switch (message.subtype) {
        case RtcMessageSubtype::sdp:
            if (const auto object = message.json()) {
                didReceivedSessionDescription(SessionDescriptionMessage::fromMap(*object));
            } else if (!message.data && m_prepared) {
                Logger::debug(LogType::webrtc, QStringLiteral("Received empty SDP, negotiate"));
                negotiate();
            }
            break;
        case RtcMessageSubtype::addIce: {
            if (!message.data)
                break;
            nlohmann::ordered_json list = *message.data;
            if (list.is_string())
                list = nlohmann::ordered_json::parse(list.get<std::string>());
            if (!list.is_array() || m_connectionState == PeerConnectionState::closed)
                break;
            didReceivedAddIceCandidates(IceCandidate::listFromMap(list));
            break;
        }
        case RtcMessageSubtype::removeIce:
            break;
        case RtcMessageSubtype::bye:
            stop();
            break;
        }
    } catch (const std::exception& error) {
        Logger::error(LogType::webrtc, QStringLiteral("Unreadable rtc message: ") + QString::fromUtf8(error.what()));
    }
}

void PeerConnection::didReceivedAddIceCandidates(const QList<IceCandidate>& candidates)
{
    for (const IceCandidate& candidate : candidates) {
        Logger::debug(LogType::webrtc, QStringLiteral("Adding candidate ") + candidate.sdp);
        if (m_webrtc && candidate.sdpMLineIndex >= 0)
            g_signal_emit_by_name(
                m_webrtc, "add-ice-candidate", guint(candidate.sdpMLineIndex), candidate.sdp.toUtf8().constData());
    }
}

void PeerConnection::didReceivedSessionDescription(const SessionDescriptionMessage& message)
{
    if (m_busy)
        return;
    m_busy = true;
    const QString type = message.type.toLower();
    if (!m_webrtc) {
        m_offerPending = false;
        finishDescription();
        return;
    }
    const int state = signalingState();
    const bool haveLocalOffer = state == GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER
        || state == GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER;
    bool ignore = false;
    if (type == QLatin1String("answer") || type == QLatin1String("pranswer"))
        ignore = !haveLocalOffer;
    // Only the impolite side offers; an offer meeting its own pending one is the collision to drop.
    else if (type == QLatin1String("offer"))
        ignore = !isPolite() && m_offerPending && haveLocalOffer;
    if (ignore) {
        Logger::debug(LogType::webrtc, QStringLiteral("Ignoring ") + message.type + QStringLiteral(" - collision"));
        finishDescription();
        return;
    }
    Logger::debug(LogType::webrtc, QStringLiteral("Setting remote description ") + message.type);
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new_from_text(message.description.value_or(QString()).toUtf8().constData(), &sdp);
    GstWebRTCSDPType sdpType = GST_WEBRTC_SDP_TYPE_OFFER;
    if (type == QLatin1String("answer"))
        sdpType = GST_WEBRTC_SDP_TYPE_ANSWER;
    else if (type == QLatin1String("pranswer"))
        sdpType = GST_WEBRTC_SDP_TYPE_PRANSWER;
    else if (type != QLatin1String("offer")) {
        gst_sdp_message_free(sdp);
        logDescriptionFailure(QStringLiteral("unknown type ") + message.type);
        finishDescription();
        return;
    }
    try {
        if (sdpType == GST_WEBRTC_SDP_TYPE_OFFER) {
            const QString text = message.description.value_or(QString());
            // A unit whose engine offers H264 only gets the picture in H264.
            if (m_videoSender && !m_videoSender->rtp->isLinked()
                && !SdpPayloadTypes::find(text, QStringLiteral("video"), QStringLiteral("VP8"))
                && SdpPayloadTypes::find(text, QStringLiteral("video"), QStringLiteral("H264"))) {
                const bool sending = m_videoSender->enabled;
                m_videoSender.reset();
                m_videoSender = makeVideoTrack(QStringLiteral("H264"));
                if (sending)
                    setSendingVideoEnabled(true);
            }
            for (LocalTrack* track : { m_videoSender.get(), m_audioSender.get() }) {
                if (!track || track->rtp->isLinked())
                    continue;
                if (const auto payloadType = SdpPayloadTypes::find(text, track->rtp->kind(), track->rtp->encodingName()))
                    track->rtp->setPayloadType(*payloadType);
                // An answer may carry only extensions the offer names, under the offer's ids.
                const QString twcc = RtpSendTrack::transportWideCcUri();
                if (const auto id = SdpPayloadTypes::extensionId(text, track->rtp->kind(), twcc))
                    track->rtp->addHeaderExtension(*id, twcc);
                linkTrack(*track);
            }
        }
    } catch (const std::exception& error) {
        Logger::error(LogType::webrtc, QString::fromUtf8(error.what()));
    }
    GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(sdpType, sdp);
    GstPromise* promise = promiseOnUiLoop(
        [this, receivedType = message.type, isOffer = sdpType == GST_WEBRTC_SDP_TYPE_OFFER](const GstStructure* reply) {
            if (const auto error = WebRtcBin::replyError(reply)) {
                logDescriptionFailure(*error);
                finishDescription();
                return;
            }
            m_offerPending = false;
            if (isOffer)
                answerOffer(receivedType);
            else
                finishDescription();
        });
    g_signal_emit_by_name(m_webrtc, "set-remote-description", description, promise);
    gst_webrtc_session_description_free(description);
}

void PeerConnection::answerOffer(const QString& receivedType)
{
    GstPromise* promise = promiseOnUiLoop([this, receivedType](const GstStructure* reply) {
        GstWebRTCSessionDescription* answer = nullptr;
        if (reply)
            gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
        Logger::debug(LogType::webrtc, QStringLiteral("Creating sdp anser ") + receivedType);
        if (answer) {
            // An offer without the transport-wide extension gets no promise of its feedback.
            TransportCcFeedback::dropWithoutExtension(answer->sdp);
            g_signal_emit_by_name(m_webrtc, "set-local-description", answer, nullptr);
            sendSdpMessage(answer);
            gst_webrtc_session_description_free(answer);
        } else {
            logDescriptionFailure(QStringLiteral("no answer"));
        }
        finishDescription();
    });
    g_signal_emit_by_name(m_webrtc, "create-answer", nullptr, promise);
}

void PeerConnection::logDescriptionFailure(const QString& errorText)
{
    Logger::error(LogType::error,
        QStringLiteral("Could not set remote description ") + errorText + QLatin1Char(' ') + localDescriptionText());
}

void PeerConnection::finishDescription()
{
    m_busy = false;
}

int PeerConnection::signalingState() const
{
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_CLOSED;
    if (m_webrtc)
        g_object_get(m_webrtc, "signaling-state", &state, nullptr);
    return state;
}

QString PeerConnection::localDescriptionText() const
{
    GstWebRTCSessionDescription* description = nullptr;
    if (m_webrtc)
        g_object_get(m_webrtc, "local-description", &description, nullptr);
    if (!description)
        return QStringLiteral("null");
    gchar* text = gst_sdp_message_as_text(description->sdp);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(description);
    return result;
}

// --- engine events -------------------------------------------------------------------------------

void PeerConnection::onLocalCandidate(int mLineIndex, const QString& candidate)
{
    Logger::verbose(LogType::webrtc, QStringLiteral("onLocalCandidate: ") + candidate);
    IceCandidate record;
    record.sdp = candidate;
    record.sdpMLineIndex = mLineIndex;
    // webrtcbin gives no media id with its candidates: it is the m-line's own.
    record.sdpMid = WebRtcBin::localMid(m_webrtc, mLineIndex);
    try {
        sendRtcMessage(RtcMessageSubtype::addIce, QStringLiteral("[") + record.toJson() + QStringLiteral("]"));
    } catch (const std::exception&) {
        Logger::verbose(LogType::webrtc,
            QStringLiteral("Unable to add candidate ") + candidate + QStringLiteral(" to remote connection"));
    }
}

void PeerConnection::onTrack(const QString& trackId)
{
    Logger::verbose(LogType::webrtc, QStringLiteral("pc: onTrack(") + trackId + QStringLiteral(")"));
    Logger::verbose(LogType::webrtc, QStringLiteral("onTrack ") + trackId);
    if (trackId.startsWith(QLatin1String("video")) && !trackId.contains(QLatin1String("playback")) && m_remoteRenderer)
        m_remoteRenderer->setShowing(true);
}

void PeerConnection::onRemoteAudio(double peak, int buffers)
{
    m_remoteAudioBuffers += buffers;
    m_remoteAudioPeak = peak;
    Q_EMIT remoteAudioBufferReceived(peak, buffers);
}

void PeerConnection::setIceConnectionState(IceConnectionState state)
{
    if (m_stopped)
        return;
    m_iceConnectionState = state;
    Q_EMIT iceConnectionStateChanged(state);
    Logger::verbose(LogType::webrtc,
        QStringLiteral("pc: onIceConnectionState(") + iceConnectionStateName(state) + QStringLiteral(")"));
}

void PeerConnection::setConnectionState(PeerConnectionState state)
{
    if (m_stopped)
        return;
    m_connectionState = state;
    Q_EMIT connectionStateChanged(state);
    Logger::verbose(LogType::webrtc,
        QStringLiteral("pc: onConnectionState(") + peerConnectionStateName(state) + QStringLiteral(")"));
}

void PeerConnection::setSendingAudioEnabled(bool enabled)
{
    LocalTrack* track = m_audioSender.get();
    if (!track)
        return;
    m_sendingAudio = enabled;
    if (track->enabled == enabled)
        return;
    switchDevice(*track, enabled);
    // A microphone that did not start leaves the stand-in on, and its encoding with it.
    if (track->enabled == enabled)
        g_object_set(track->encoder, "frame-size", enabled ? 20 : 60, "complexity", enabled ? 10 : 0, nullptr);
}

void PeerConnection::setSendingVideoEnabled(bool enabled)
{
    LocalTrack* track = m_videoSender.get();
    if (!track)
        return;
    m_sendingVideo = enabled;
    if (track->enabled == enabled)
        return;
    switchDevice(*track, enabled);
    // The unit's decoder can only pick up the other picture at a key frame.
    if (track->enabled == enabled)
        gst_element_send_event(
            track->encoder, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
}

void PeerConnection::switchDevice(LocalTrack& track, bool enabled)
{
    if (enabled) {
        gst_element_set_locked_state(track.device, FALSE);
        if (!gst_element_sync_state_with_parent(track.device)) {
            // The stand-in goes on; the next switch tries again.
            Logger::error(LogType::webrtc, QStringLiteral("Unable to start the %1 capture").arg(track.rtp->kind()));
            gst_element_set_locked_state(track.device, TRUE);
            gst_element_set_state(track.device, GST_STATE_NULL);
            return;
        }
    }
    track.enabled = enabled;
    selectStandIn(track, !enabled);
    if (!enabled) {
        // Released while off: the camera's light goes out, the microphone hears nothing, and other
        // programs may use them.
        gst_element_set_locked_state(track.device, TRUE);
        gst_element_set_state(track.device, GST_STATE_NULL);
    }
}

void PeerConnection::selectStandIn(LocalTrack& track, bool standIn)
{
    GstPad* pad = gst_element_get_static_pad(track.selector, standIn ? "sink_1" : "sink_0");
    g_object_set(track.selector, "active-pad", pad, nullptr);
    gst_object_unref(pad);
}

// --- stop and close ------------------------------------------------------------------------------

void PeerConnection::tearDownEngineConnection()
{
    // Events already posted by this engine connection are dropped from now on.
    ++m_generation;
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        if (m_busWatch)
            g_source_remove(m_busWatch);
        m_busWatch = 0;
    }
    m_videoSender.reset();
    m_audioSender.reset();
    if (m_pipeline)
        gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_webrtc = nullptr;
    if (m_offer)
        gst_webrtc_session_description_free(m_offer);
    m_offer = nullptr;
    m_offerUnused = false;
    m_offerPending = false;
    m_busy = false;
}

void PeerConnection::stop()
{
    if (m_deviceMonitor) {
        gst_device_monitor_stop(m_deviceMonitor);
        if (m_deviceWatch)
            g_source_remove(m_deviceWatch);
        m_deviceWatch = 0;
    }
    cleanUp();
}

void PeerConnection::cleanUp()
{
    try {
        tearDownEngineConnection();
        if (m_localRenderer)
            m_localRenderer->setShowing(false);
        if (m_remoteRenderer)
            m_remoteRenderer->setShowing(false);
    } catch (const std::exception& error) {
        Logger::error(LogType::webrtc, QString::fromUtf8(error.what()));
    }
    m_prepared = false;
    if (!m_stopped) {
        m_stopped = true;
        Q_EMIT stopped();
    }
}

void PeerConnection::close()
{
    if (!m_pipeline)
        return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    ++m_generation;
    setIceConnectionState(IceConnectionState::closed);
    setConnectionState(PeerConnectionState::closed);
}

// --- GStreamer threads ---------------------------------------------------------------------------

void PeerConnection::post(const EngineContext* context, std::function<void()> event)
{
    PeerConnection* self = context->self;
    const int generation = context->generation;
    QMetaObject::invokeMethod(
        self,
        [self, generation, event = std::move(event)] {
            if (self->m_generation == generation)
                event();
        },
        Qt::QueuedConnection);
}

GstPromise* PeerConnection::promiseOnUiLoop(WebRtcBin::Reply then)
{
    return WebRtcBin::promise(
        this, [this, generation = m_generation] { return m_generation == generation; }, std::move(then));
}

void PeerConnection::handleNegotiationNeeded(GstElement*, void* context)
{
    post(static_cast<EngineContext*>(context),
        [self = static_cast<EngineContext*>(context)->self] { self->onRenegotiationNeeded(); });
}

void PeerConnection::handleIceCandidate(GstElement*, unsigned mLineIndex, char* candidate, void* context)
{
    const QString line = QString::fromUtf8(candidate ? candidate : "");
    auto* engine = static_cast<EngineContext*>(context);
    post(engine, [self = engine->self, mLineIndex, line] { self->onLocalCandidate(int(mLineIndex), line); });
}

void PeerConnection::handleStateNotify(GstElement* webrtc, void* changed, void* context)
{
    auto* engine = static_cast<EngineContext*>(context);
    PeerConnection* self = engine->self;
    const QByteArray property(g_param_spec_get_name(static_cast<GParamSpec*>(changed)));
    int value = 0;
    g_object_get(webrtc, property.constData(), &value, nullptr);
    if (property == "ice-connection-state") {
        static constexpr IceConnectionState states[] = { IceConnectionState::fresh, IceConnectionState::checking,
            IceConnectionState::connected, IceConnectionState::completed, IceConnectionState::failed,
            IceConnectionState::disconnected, IceConnectionState::closed };
        const IceConnectionState state = states[qBound(0, value, 6)];
        post(engine, [self, state] { self->setIceConnectionState(state); });
    } else if (property == "connection-state") {
        static constexpr PeerConnectionState states[]
            = { PeerConnectionState::fresh, PeerConnectionState::connecting, PeerConnectionState::connected,
                  PeerConnectionState::disconnected, PeerConnectionState::failed, PeerConnectionState::closed };
        const PeerConnectionState state = states[qBound(0, value, 5)];
        post(engine, [self, state] { self->setConnectionState(state); });
    } else {
        const GType type
            = property == "signaling-state" ? GST_TYPE_WEBRTC_SIGNALING_STATE : GST_TYPE_WEBRTC_ICE_GATHERING_STATE;
        GEnumValue* enumValue = g_enum_get_value(G_ENUM_CLASS(g_type_class_peek(type)), value);
        const QString name = QString::fromUtf8(enumValue ? enumValue->value_nick : "");
        const QString line = property == "signaling-state" ? QStringLiteral("pc: onSignalingState(%1)").arg(name)
                                                           : QStringLiteral("pc: onIceGatheringState(%1)").arg(name);
        post(engine, [line] { Logger::verbose(LogType::webrtc, line); });
    }
}

// Runs on the streaming thread: the decoding branch has to be linked before the first packet leaves
// the pad. It touches only GStreamer objects; the track itself is reported on the UI loop.
void PeerConnection::handleIncomingPad(GstElement* webrtc, GstPad* pad, void* context)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto* engine = static_cast<EngineContext*>(context);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const QString media = QString::fromUtf8(structure ? gst_structure_get_string(structure, "media") : nullptr);
    if (caps)
        gst_caps_unref(caps);
    // The unit's sound as it leaves webrtcbin, still RTP: a gap here is a gap on the wire.
    if (media == QLatin1String("audio")) {
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            reinterpret_cast<GstPadProbeCallback>(&PeerConnection::handleRemoteSoundPacket), context, nullptr);
    }
    WebRtcBin::decodeIncomingPad(webrtc, pad, &PeerConnection::handleDecodedPad, context);
    gchar* padName = gst_pad_get_name(pad);
    const QString trackId = media + QLatin1Char('-') + QString::fromUtf8(padName);
    g_free(padName);
    post(engine, [self = engine->self, trackId] { self->onTrack(trackId); });
}

void PeerConnection::handleDecodedPad(GstElement* decodebin, GstPad* pad, void* context)
{
    const QString name = WebRtcBin::mediaTypeOf(pad);
    QString description;
    const bool video = name.startsWith(QLatin1String("video"));
    if (video) {
        description = QStringLiteral("videoconvert ! video/x-raw,format=I420 "
                                     "! appsink name=remote sync=false async=false drop=true max-buffers=1");
    } else if (name.startsWith(QLatin1String("audio"))) {
        // Remote sound plays on the sink the settings name; tests use a fake one.
        const QString sink = qEnvironmentVariable("WIMSY_AUDIO_SINK", QStringLiteral("autoaudiosink"));
        // No queue: the jitter buffer's thread decodes and plays, as it decodes the picture.
        description = QStringLiteral("audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1 "
                                     "! identity name=level ! ")
            + sink;
    } else {
        return;
    }
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        g_clear_error(&error);
        return;
    }
    if (video) {
        GstElement* appsink = gst_bin_get_by_name(GST_BIN(bin), "remote");
        GstAppSinkCallbacks callbacks {};
        callbacks.new_sample
            = reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&PeerConnection::handleRemoteSample);
        gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, context, nullptr);
        gst_object_unref(appsink);
    } else {
        GstElement* level = gst_bin_get_by_name(GST_BIN(bin), "level");
        GstPad* levelPad = gst_element_get_static_pad(level, "src");
        gst_pad_add_probe(levelPad, GST_PAD_PROBE_TYPE_BUFFER,
            reinterpret_cast<GstPadProbeCallback>(&PeerConnection::handleRemoteAudioBuffer), context, nullptr);
        gst_object_unref(levelPad);
        gst_object_unref(level);
    }
    WebRtcBin::attachBranch(decodebin, pad, bin);
}

int PeerConnection::handleRemoteSoundPacket(GstPad*, void*, void* context)
{
    const qint64 now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    static_cast<EngineContext*>(context)->self->m_lastRemoteSoundMs.store(now, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

std::optional<qint64> PeerConnection::lastRemoteSoundAt() const
{
    const qint64 stamp = m_lastRemoteSoundMs.load(std::memory_order_relaxed);
    return stamp > 0 ? std::optional(stamp) : std::nullopt;
}

int PeerConnection::handleRemoteAudioBuffer(GstPad*, void* info, void* context)
{
    const double peak = WebRtcBin::peakOf(GST_PAD_PROBE_INFO_BUFFER(static_cast<GstPadProbeInfo*>(info)));
    auto* engine = static_cast<EngineContext*>(context);
    PeerConnection* self = engine->self;
    {
        const std::lock_guard lock(self->m_handOver);
        SoundSlot& waiting = self->m_remoteSound;
        waiting.peak = waiting.buffers == 0 ? peak : std::max(waiting.peak, peak);
        ++waiting.buffers;
        // The event on its way reports this buffer too.
        if (waiting.posted)
            return GST_PAD_PROBE_OK;
        waiting.posted = true;
    }
    const int generation = engine->generation;
    QMetaObject::invokeMethod(
        self,
        [self, generation] {
            SoundSlot taken;
            {
                const std::lock_guard lock(self->m_handOver);
                taken = std::exchange(self->m_remoteSound, SoundSlot());
            }
            if (self->m_generation == generation)
                self->onRemoteAudio(taken.peak, taken.buffers);
        },
        Qt::QueuedConnection);
    return GST_PAD_PROBE_OK;
}

namespace {
// A copy of an I420 sample as a frame Qt can show: the planes as they are, the scene graph converts
// the colours on the GPU (a conversion to RGBA here cost CPU on every frame and 2.6 times
// the bytes to copy).
QVideoFrame peerConnectionFrameFromSample(GstSample* sample)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return {};
    QVideoFrame frame(QVideoFrameFormat(QSize(info.width, info.height), QVideoFrameFormat::Format_YUV420P));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < 3; ++plane) {
            const int lineBytes = GST_VIDEO_FRAME_COMP_WIDTH(&source, plane);
            const int lines = GST_VIDEO_FRAME_COMP_HEIGHT(&source, plane);
            const auto* from = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            uchar* to = frame.bits(plane);
            const int toStride = frame.bytesPerLine(plane);
            if (fromStride == toStride) {
                std::memcpy(to, from, size_t(toStride) * size_t(lines));
                continue;
            }
            for (int y = 0; y < lines; ++y)
                std::memcpy(to + qsizetype(y) * toStride, from + qsizetype(y) * fromStride, size_t(lineBytes));
        }
        frame.unmap();
    }
    gst_video_frame_unmap(&source);
    return frame;
}
} // namespace

int PeerConnection::handleRemoteSample(void* appsink, void* context)
{
    return showSample(appsink, context, &PeerConnection::m_remoteRenderer, &PeerConnection::m_remoteFrame);
}

int PeerConnection::handleLocalSample(void* appsink, void* context)
{
    return showSample(appsink, context, &PeerConnection::m_localRenderer, &PeerConnection::m_localFrame);
}

int PeerConnection::showSample(
    void* appsink, void* context, QPointer<VideoRenderer> PeerConnection::*renderer, FrameSlot PeerConnection::*slot)
{
    GstSample* sample = gst_app_sink_pull_sample(static_cast<GstAppSink*>(appsink));
    if (!sample)
        return GST_FLOW_OK;
    QVideoFrame frame = peerConnectionFrameFromSample(sample);
    gst_sample_unref(sample);
    auto* engine = static_cast<EngineContext*>(context);
    PeerConnection* self = engine->self;
    {
        const std::lock_guard lock(self->m_handOver);
        FrameSlot& waiting = self->*slot;
        waiting.frame = std::move(frame);
        // The event on its way shows this frame instead of the one it was posted for.
        if (waiting.posted)
            return GST_FLOW_OK;
        waiting.posted = true;
    }
    // Not through post(): the slot must be freed even when the event belongs to a torn-down engine
    // connection, or no frame would be posted again.
    const int generation = engine->generation;
    QMetaObject::invokeMethod(
        self,
        [self, generation, renderer, slot] {
            QVideoFrame latest;
            {
                const std::lock_guard lock(self->m_handOver);
                latest = std::exchange((self->*slot).frame, QVideoFrame());
                (self->*slot).posted = false;
            }
            if (self->m_generation != generation)
                return;
            if (VideoRenderer* target = self->*renderer)
                target->showFrame(latest);
        },
        Qt::QueuedConnection);
    return GST_FLOW_OK;
}
