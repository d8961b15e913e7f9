/*
 * Runs one WebRTC peer connection with a station on a GStreamer webrtcbin, sending a synthetic
 * picture and tone and measuring the station's talkback. build() creates the pipeline and both
 * send tracks, tearDown() destroys them, and rebuild() does both when the station starts over.
 * Signalling leaves through send() and enters through received(): the impolite side offers, while
 * the polite side answers and only announces itself with an empty "sdp". GStreamer callbacks reach
 * the object through post() or promise(), both tied to m_generation so events of a torn-down
 * engine connection are dropped. The pad probes write counters directly, and the timers report
 * them.
 */
#include "UnitPeerConnection.h"

#include "EventLog.h"
#include "SyntheticMedia.h"

#include "media/RtpSendTrack.h"
#include "media/SdpPayloadTypes.h"
#include "media/WebRtcBin.h"
#include "messaging/model/IceCandidate.h"
#include "messaging/model/SessionDescriptionMessage.h"

#include <gst/gst.h>
#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QDateTime>
#include <QPointer>

#include <cstring>
#include <optional>

namespace {
// Talkback report period.
constexpr int kReportMs = 500;
// Feedback is counted per 1000 ms, so each report's count is already per second.
constexpr int kFeedbackReportMs = 1000;

std::string unitText(const QString& value)
{
    return value.toStdString();
}

// Short name of an enum value; for example the ICE state CONNECTED gives "connected", and an
// unknown value gives an empty text.
QString enumNick(GType type, int value)
{
    GEnumValue* entry = g_enum_get_value(G_ENUM_CLASS(g_type_class_ref(type)), value);
    return QString::fromUtf8(entry ? entry->value_nick : "");
}

} // namespace

// One outgoing track and its switches: the sound's mute switch (the picture has none: its probe paints
// it black while off), and the valve that holds the media back before it is encoded.
struct UnitPeerConnection::Track {
    // Only the audio track has a control element; the video track's stays null. The destructor
    // releases the references held in control and hold.
    std::unique_ptr<RtpSendTrack> rtp;
    GstElement* control = nullptr;
    GstElement* hold = nullptr;
    ~Track()
    {
        if (control)
            gst_object_unref(control);
        if (hold)
            gst_object_unref(hold);
    }
};

UnitPeerConnection::UnitPeerConnection(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    // GStreamer is initialised here only if nothing in the process did so before.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    m_reportTimer.setInterval(kReportMs);
    connect(&m_reportTimer, &QTimer::timeout, this, &UnitPeerConnection::report);
    m_feedbackTimer.setInterval(kFeedbackReportMs);
    connect(&m_feedbackTimer, &QTimer::timeout, this, &UnitPeerConnection::reportFeedback);
}

UnitPeerConnection::~UnitPeerConnection()
{
    tearDown();
}

void UnitPeerConnection::start()
{
    build();
    m_reportTimer.start();
    negotiate();
}

// --- the engine connection ----------------------------------------------------------------------

void UnitPeerConnection::build()
{
    // Each build gets a new generation and a Context carrying it. GStreamer signals hold raw
    // pointers to these Contexts, so they are only ever appended to here and are never released by
    // tearDown().
    ++m_generation;
    m_contexts.push_back(std::make_unique<Context>(Context { this, m_generation }));
    Context* context = m_contexts.back().get();
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc)
        throw std::runtime_error("webrtcbin is missing");
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    // Max-bundle puts every stream on one transport, which is why watchFeedback() reads RTP
    // session 0.
    g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    WebRtcBin::useLocalAddresses(m_webrtc, m_settings.iceAddresses);
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(&UnitPeerConnection::handleIceCandidate), context);
    for (const char* signal : { "notify::signaling-state", "notify::ice-connection-state", "notify::connection-state" })
        g_signal_connect(m_webrtc, signal, G_CALLBACK(&UnitPeerConnection::handleStateNotify), context);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&UnitPeerConnection::handleIncomingPad), context);

    m_video = makeVideoTrack();
    m_audio = makeAudioTrack();
    // The switches survive a rebuild: the new tracks take the last values set.
    setSendingVideo(m_sendingVideo);
    setSendingAudio(m_sendingAudio);
    setHoldingMedia(m_holdingMedia);
    // The polite side answers: its tracks wait for the offer's payload types and extension ids.
    if (!isPolite()) {
        for (Track* track : { m_video.get(), m_audio.get() }) {
            track->rtp->addHeaderExtension(RtpSendTrack::kTransportWideCcId, RtpSendTrack::transportWideCcUri());
            track->rtp->link(m_pipeline, m_webrtc);
        }
    }
    // The pipeline plays before any description exists; start() calls negotiate() afterwards.
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    EventLog::write({ { "event", "peerBuilt" }, { "station", unitText(m_settings.stationId) }, { "polite", isPolite() },
        { "videoCodec", unitText(m_settings.videoCodec) } });
}

void UnitPeerConnection::tearDown()
{
    // Events already posted by this engine connection are dropped from now on.
    ++m_generation;
    // The pipeline goes to NULL before the tracks are released, so no streaming thread is still
    // using them.
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    m_video.reset();
    m_audio.reset();
    if (m_pipeline)
        gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    // The webrtcbin belonged to the pipeline, so no reference of its own is dropped.
    m_webrtc = nullptr;
    // Cleared so the next engine connection accepts descriptions even if this one was
    // mid-exchange.
    m_busy = false;
    m_showingPicture = false;
    // A new engine connection is watched again once it is connected.
    m_watchingFeedback = false;
    m_feedbackTimer.stop();
}

void UnitPeerConnection::rebuild(const char* why)
{
    EventLog::write({ { "event", "peerRebuilt" }, { "station", unitText(m_settings.stationId) }, { "why", why } });
    tearDown();
    build();
}

std::unique_ptr<UnitPeerConnection::Track> UnitPeerConnection::makeVideoTrack()
{
    // Only the exact text "H264" selects H.264; anything else gives VP8. The payload types 102 and
    // 96 appear both in the payloader and in RtpSendTrack, and on the polite side they may be
    // replaced from the offer.
    const bool h264 = m_settings.videoCodec == QLatin1String("H264");
    const QString encoder = h264
        ? QStringLiteral("openh264enc bitrate=800000 complexity=low gop-size=30 ! h264parse "
                         "! rtph264pay name=payloader pt=102 config-interval=-1 aggregate-mode=zero-latency")
        : QStringLiteral("vp8enc deadline=1 cpu-used=8 target-bitrate=800000 keyframe-max-dist=30 "
                         "error-resilient=partitions ! rtpvp8pay name=payloader pt=96 mtu=1200 picture-id-mode=15-bit");
    // The hold valve sits before the queue and encoder, so held media never reach the encoder. The
    // queue keeps at most two buffers.
    const QString description = SyntheticMedia::pictureDescription()
        + QStringLiteral(" ! valve name=hold ! queue max-size-buffers=2 ! %1 ! capsfilter name=caps").arg(encoder);
    GError* error = nullptr;
    // FALSE: unlinked pads are not ghosted automatically.
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), FALSE, &error);
    if (!bin) {
        // The error may be null even when no bin came back; the message is then empty.
        const std::string text = error ? error->message : "";
        g_clear_error(&error);
        throw std::runtime_error("video track: " + text);
    }
    auto track = std::make_unique<Track>();
    track->rtp = std::make_unique<RtpSendTrack>(
        bin, QStringLiteral("video"), h264 ? QStringLiteral("H264") : QStringLiteral("VP8"), 90000, h264 ? 102 : 96);
    track->hold = track->rtp->element("hold");
    GstElement* stamp = track->rtp->element("stamp");
    // The stamp element receives the address of m_showingPicture, which setSendingVideo() changes
    // without touching the pipeline.
    SyntheticMedia::stampFrames(stamp, &m_showingPicture);
    gst_object_unref(stamp);
    return track;
}

std::unique_ptr<UnitPeerConnection::Track> UnitPeerConnection::makeAudioTrack()
{
    // The volume starts muted, and build() sets the real state through setSendingAudio() right
    // after the track is made.
    const QString description = SyntheticMedia::toneDescription(m_settings.toneVolume)
        + QStringLiteral(" ! volume name=volume mute=true ! valve name=hold ! opusenc ! rtpopuspay name=payloader "
                         "pt=111 ! capsfilter name=caps");
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), FALSE, &error);
    if (!bin) {
        const std::string text = error ? error->message : "";
        g_clear_error(&error);
        throw std::runtime_error("audio track: " + text);
    }
    auto track = std::make_unique<Track>();
    track->rtp = std::make_unique<RtpSendTrack>(bin, QStringLiteral("audio"), QStringLiteral("OPUS"), 48000, 111);
    track->control = track->rtp->element("volume");
    track->hold = track->rtp->element("hold");
    return track;
}

// --- media switches -----------------------------------------------------------------------------

void UnitPeerConnection::setSendingAudio(bool enabled)
{
    m_sendingAudio = enabled;
    // Mute is the inverse of enabled; before a track exists only the flag is kept for the next
    // build.
    if (m_audio)
        g_object_set(m_audio->control, "mute", !enabled, nullptr);
}

void UnitPeerConnection::setSendingVideo(bool enabled)
{
    m_sendingVideo = enabled;
    // A disabled camera of a phone's engine sends black frames: the stream and its decoder stay up
    // (the frame probe paints them).
    m_showingPicture = enabled;
}

void UnitPeerConnection::setShowingTalkbackVideo(bool showing)
{
    // Only reported by report(); nothing else reads it.
    m_showingVideo = showing;
}

void UnitPeerConnection::setHoldingMedia(bool held)
{
    m_holdingMedia = held;
    for (Track* track : { m_video.get(), m_audio.get() }) {
        // Drop=true discards buffers at the valve, so both tracks are held or released together.
        if (track)
            g_object_set(track->hold, "drop", held, nullptr);
    }
}

void UnitPeerConnection::setIceBlocked(bool blocked)
{
    m_iceBlocked = blocked;
    EventLog::write(
        { { "event", "iceBlocked" }, { "station", unitText(m_settings.stationId) }, { "blocked", blocked } });
    if (blocked)
        return;
    // On unblocking, the held local candidates are sent and the held remote ones added in the
    // order they came. exchange() empties both lists first.
    for (const auto& [index, candidate] : std::exchange(m_heldLocal, {}))
        onLocalCandidate(index, candidate);
    addCandidates(std::exchange(m_heldRemote, nlohmann::ordered_json::array()));
}

// --- signalling ---------------------------------------------------------------------------------

void UnitPeerConnection::negotiate()
{
    // The polite side sends an empty "sdp" so that the station makes the offer.
    if (isPolite()) {
        EventLog::write({ { "event", "rtcSent" }, { "station", unitText(m_settings.stationId) }, { "subtype", "sdp" },
            { "sdpType", "empty" } });
        Q_EMIT send(QStringLiteral("sdp"), std::nullopt);
        return;
    }
    // The promise is tied to the current generation, so a reply that arrives after a rebuild is
    // dropped.
    g_signal_emit_by_name(m_webrtc, "create-offer", nullptr, promise([this](const GstStructure* reply) {
        GstWebRTCSessionDescription* offer = nullptr;
        if (reply)
            gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        if (!offer) {
            EventLog::write({ { "event", "peerError" }, { "error", "no offer" } });
            return;
        }
        // The offer is freed only inside the second callback, after it has been sent.
        g_signal_emit_by_name(m_webrtc, "set-local-description", offer, promise([this, offer](const GstStructure*) {
            sendDescription(offer);
            gst_webrtc_session_description_free(offer);
        }));
    }));
}

void UnitPeerConnection::received(const QString& subtype, const std::optional<nlohmann::ordered_json>& data)
{
    // Nothing is handled before build() or after tearDown().
    if (!m_webrtc)
        return;
    if (subtype == QLatin1String("sdp")) {
        if (data && data->is_object()) {
            handleDescription(*data);
        } else if (!isPolite()) {
            // A connected or failed session asked again means the station started over: an engine
            // of this GStreamer cannot restart ICE, so the unit starts over too.
            const QString ice = iceState();
            // A known remote ufrag means a remote description was applied. In new or checking
            // state the offer is simply made again without a rebuild.
            if (WebRtcBin::remoteUfrag(m_webrtc)
                && (ice == QLatin1String("connected") || ice == QLatin1String("completed")
                    || ice == QLatin1String("failed")))
                rebuild("the station asked again");
            negotiate();
        }
    } else if (subtype == QLatin1String("addIce") && data) {
        // Candidates may come as a JSON array or as text holding one; text that is not JSON makes
        // parse() throw out of received().
        nlohmann::ordered_json list = *data;
        if (list.is_string())
            list = nlohmann::ordered_json::parse(list.get<std::string>());
        if (list.is_array())
            addCandidates(list);
    }
}

void UnitPeerConnection::handleDescription(const nlohmann::ordered_json& data)
{
    const SessionDescriptionMessage message = SessionDescriptionMessage::fromMap(data);
    const QString type = message.type.toLower();
    const auto ignore = [&](const char* why) {
        EventLog::write({ { "event", "rtcIgnored" }, { "station", unitText(m_settings.stationId) },
            { "sdpType", unitText(message.type) }, { "why", why } });
    };
    // One remote description at a time: m_busy stays set from set-remote-description until the
    // answer is created, or until an answer has been applied.
    if (m_busy) {
        ignore("busy");
        return;
    }
    const bool isOffer = type == QLatin1String("offer");
    if (!isOffer && type != QLatin1String("answer")) {
        ignore("unknown type");
        return;
    }
    const int state = signalingState();
    // An answer is only taken while this side's own offer is waiting.
    if (!isOffer && state != GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER) {
        ignore("collision");
        return;
    }
    // When offers cross, the impolite side keeps its own and ignores the station's.
    if (isOffer && !isPolite() && state == GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER) {
        ignore("collision");
        return;
    }
    GstSDPMessage* sdp = nullptr;
    const QString text = message.description.value_or(QString());
    // The description is parsed before anything changes, so unreadable text leaves the engine as
    // it was.
    if (gst_sdp_message_new_from_text(text.toUtf8().constData(), &sdp) != GST_SDP_OK) {
        ignore("unreadable");
        return;
    }
    if (isOffer) {
        const auto current = WebRtcBin::remoteUfrag(m_webrtc);
        // A new offer with a different ufrag means the station restarted. The rebuild gives a
        // fresh engine whose tracks are unlinked again, so the loop below links them.
        if (current && current != WebRtcBin::ufragOf(text))
            rebuild("the station started over");
        for (Track* track : { m_video.get(), m_audio.get() }) {
            RtpSendTrack& rtp = *track->rtp;
            // Linked tracks keep their payload types; only tracks not yet linked, on the polite
            // side or after a rebuild, take them from the offer.
            if (rtp.isLinked())
                continue;
            // When the offer has no payload type for this kind and encoding, the track's default
            // stays.
            if (const auto payloadType = SdpPayloadTypes::find(text, rtp.kind(), rtp.encodingName()))
                rtp.setPayloadType(*payloadType);
            // An answer may carry only extensions the offer names, under the offer's ids.
            const QString twcc = RtpSendTrack::transportWideCcUri();
            if (const auto id = SdpPayloadTypes::extensionId(text, rtp.kind(), twcc))
                rtp.addHeaderExtension(*id, twcc);
            rtp.link(m_pipeline, m_webrtc);
        }
    }
    // The session description takes over sdp, and applyRemote() frees it.
    m_busy = true;
    applyRemote(
        gst_webrtc_session_description_new(isOffer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp),
        isOffer);
}

void UnitPeerConnection::applyRemote(GstWebRTCSessionDescription* description, bool isOffer)
{
    g_signal_emit_by_name(
        m_webrtc, "set-remote-description", description, promise([this, isOffer](const GstStructure*) {
            // An applied answer ends the exchange. An applied offer still needs an answer, and
            // m_busy is cleared when that answer's reply comes.
            if (!isOffer) {
                m_busy = false;
                return;
            }
            g_signal_emit_by_name(m_webrtc, "create-answer", nullptr, promise([this](const GstStructure* reply) {
                GstWebRTCSessionDescription* answer = nullptr;
                if (reply)
                    gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
                m_busy = false;
                if (!answer) {
                    EventLog::write({ { "event", "peerError" }, { "error", "no answer" } });
                    return;
                }
                // The answer is set locally without waiting for the result, then sent.
                g_signal_emit_by_name(m_webrtc, "set-local-description", answer, nullptr);
                sendDescription(answer);
                gst_webrtc_session_description_free(answer);
            }));
        }));
    gst_webrtc_session_description_free(description);
}

void UnitPeerConnection::sendDescription(const GstWebRTCSessionDescription* description)
{
    const SessionDescriptionMessage message = WebRtcBin::toMessage(description);
    EventLog::write({ { "event", "rtcSent" }, { "station", unitText(m_settings.stationId) }, { "subtype", "sdp" },
        { "sdpType", unitText(message.type) } });
    Q_EMIT send(QStringLiteral("sdp"), message.toJson());
}

void UnitPeerConnection::addCandidates(const nlohmann::ordered_json& list)
{
    // While blocked, remote candidates are kept as raw JSON and added when unblocked.
    if (m_iceBlocked) {
        for (const auto& candidate : list)
            m_heldRemote.push_back(candidate);
        return;
    }
    for (const IceCandidate& candidate : IceCandidate::listFromMap(list)) {
        // Candidates with a negative line index are skipped.
        if (m_webrtc && candidate.sdpMLineIndex >= 0)
            g_signal_emit_by_name(
                m_webrtc, "add-ice-candidate", guint(candidate.sdpMLineIndex), candidate.sdp.toUtf8().constData());
    }
}

void UnitPeerConnection::onLocalCandidate(int mLineIndex, const QString& candidate)
{
    if (m_iceBlocked) {
        m_heldLocal.emplace_back(mLineIndex, candidate);
        return;
    }
    IceCandidate record;
    record.sdp = candidate;
    record.sdpMLineIndex = mLineIndex;
    record.sdpMid = WebRtcBin::localMid(m_webrtc, mLineIndex);
    EventLog::write({ { "event", "rtcSent" }, { "station", unitText(m_settings.stationId) }, { "subtype", "addIce" } });
    // Sent as a one-element JSON array in text form, the same shape received() accepts for
    // "addIce".
    Q_EMIT send(QStringLiteral("addIce"), QStringLiteral("[") + record.toJson() + QStringLiteral("]"));
}

void UnitPeerConnection::onState(const QString& kind, const QString& state)
{
    EventLog::write({ { "event", "peerState" }, { "station", unitText(m_settings.stationId) },
        { "kind", unitText(kind) }, { "state", unitText(state) } });
    // Only the peer connection reaching "connected" starts feedback watching; repeats are caught
    // by the guard in watchFeedback().
    if (kind == QLatin1String("connection") && state == QLatin1String("connected"))
        watchFeedback();
}

// The RTP session exists once the engine connection is up; with one bundle every stream is in
// session 0. Feedback cannot arrive before: it needs the secured transport.
void UnitPeerConnection::watchFeedback()
{
    // Once per engine connection; tearDown() clears the flag.
    if (m_watchingFeedback || !m_webrtc)
        return;
    GstElement* rtpbin = gst_bin_get_by_name(GST_BIN(m_webrtc), "rtpbin");
    if (!rtpbin)
        return;
    GObject* session = nullptr;
    // Session 0 because max-bundle puts every stream in one session.
    g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
    gst_object_unref(rtpbin);
    if (!session)
        return;
    // The handler gets the counter's address rather than a Context, and increments it on the RTCP
    // thread.
    g_signal_connect(session, "on-feedback-rtcp", G_CALLBACK(&UnitPeerConnection::handleFeedback), &m_twccFeedback);
    g_object_unref(session);
    m_watchingFeedback = true;
    // The count starts from zero for each engine connection.
    m_twccFeedback = 0;
    m_feedbackTimer.start();
}

void UnitPeerConnection::reportFeedback()
{
    EventLog::write({ { "event", "feedback" }, { "station", unitText(m_settings.stationId) },
        { "twccPerSecond", m_twccFeedback.exchange(0) } });
}

void UnitPeerConnection::report()
{
    EventLog::write({ { "event", "talkback" }, { "station", unitText(m_settings.stationId) },
        { "audioBuffers", m_talkbackBuffers.load() }, { "peak", m_talkbackPeakPermille.exchange(0) / 1000.0 },
        { "videoFrames", m_talkbackFrames.load() }, { "showingVideo", m_showingVideo } });
}

int UnitPeerConnection::signalingState() const
{
    // CLOSED when there is no engine.
    GstWebRTCSignalingState state = GST_WEBRTC_SIGNALING_STATE_CLOSED;
    if (m_webrtc)
        g_object_get(m_webrtc, "signaling-state", &state, nullptr);
    return state;
}

QString UnitPeerConnection::iceState() const
{
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    if (m_webrtc)
        g_object_get(m_webrtc, "ice-connection-state", &state, nullptr);
    return enumNick(GST_TYPE_WEBRTC_ICE_CONNECTION_STATE, state);
}

// --- GStreamer threads --------------------------------------------------------------------------

void UnitPeerConnection::post(const Context* context, std::function<void()> event)
{
    // The QPointer drops the event if the object is gone, and the generation check drops it if the
    // engine connection was torn down since. The call is queued to the object's thread.
    QPointer<UnitPeerConnection> self = context->self;
    const int generation = context->generation;
    QMetaObject::invokeMethod(
        context->self,
        [self, generation, event = std::move(event)] {
            if (self && self->m_generation == generation)
                event();
        },
        Qt::QueuedConnection);
}

GstPromise* UnitPeerConnection::promise(std::function<void(const GstStructure*)> then)
{
    // The same generation check is applied to promise replies.
    return WebRtcBin::promise(
        this, [this, generation = m_generation] { return m_generation == generation; }, std::move(then));
}

void UnitPeerConnection::handleIceCandidate(GstElement*, unsigned mLineIndex, char* candidate, void* context)
{
    // A null candidate becomes an empty line.
    const QString line = QString::fromUtf8(candidate ? candidate : "");
    auto* unit = static_cast<Context*>(context);
    post(unit, [self = unit->self, mLineIndex, line] { self->onLocalCandidate(int(mLineIndex), line); });
}

void UnitPeerConnection::handleStateNotify(GstElement* webrtc, void* changed, void* context)
{
    auto* unit = static_cast<Context*>(context);
    const QByteArray property(g_param_spec_get_name(static_cast<GParamSpec*>(changed)));
    int value = 0;
    // The changed property is read as an int. Its enum type and kind follow its name, and any name
    // other than the first two is taken as the connection state.
    g_object_get(webrtc, property.constData(), &value, nullptr);
    const GType type = property == "signaling-state" ? GST_TYPE_WEBRTC_SIGNALING_STATE
        : property == "ice-connection-state"         ? GST_TYPE_WEBRTC_ICE_CONNECTION_STATE
                                                     : GST_TYPE_WEBRTC_PEER_CONNECTION_STATE;
    const QString kind = property == "signaling-state" ? QStringLiteral("signaling")
        : property == "ice-connection-state"           ? QStringLiteral("ice")
                                                       : QStringLiteral("connection");
    const QString state = enumNick(type, value);
    post(unit, [self = unit->self, kind, state] { self->onState(kind, state); });
}

// Runs on a streaming thread: the branch is linked before the first packet leaves the pad.
void UnitPeerConnection::handleIncomingPad(GstElement* webrtc, GstPad* pad, void* context)
{
    // Only source pads carry incoming media.
    if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
        WebRtcBin::decodeIncomingPad(webrtc, pad, &UnitPeerConnection::handleDecodedPad, context);
}

void UnitPeerConnection::handleDecodedPad(GstElement* decodebin, GstPad* pad, void* context)
{
    const bool video = WebRtcBin::mediaTypeOf(pad).startsWith(QLatin1String("video"));
    // Video is only counted. Audio is converted to mono S16LE before the sink, where the probe
    // measures its peak. sync=false and async=false keep the sink from waiting on the clock or for
    // preroll.
    const char* description = video
        ? "queue ! fakesink name=out sync=false async=false"
        : "queue ! audioconvert ! audio/x-raw,format=S16LE,channels=1 ! fakesink name=out sync=false async=false";
    // TRUE ghosts the unlinked pads, so the branch can be attached.
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, nullptr);
    if (!bin)
        return;
    GstElement* out = gst_bin_get_by_name(GST_BIN(bin), "out");
    GstPad* outPad = gst_element_get_static_pad(out, "sink");
    // The probes get the object itself, not the Context, so they carry no generation check.
    auto* self = static_cast<Context*>(context)->self;
    gst_pad_add_probe(outPad, GST_PAD_PROBE_TYPE_BUFFER,
        reinterpret_cast<GstPadProbeCallback>(
            video ? &UnitPeerConnection::talkbackVideoProbe : &UnitPeerConnection::talkbackAudioProbe),
        self, nullptr);
    gst_object_unref(outPad);
    gst_object_unref(out);
    WebRtcBin::attachBranch(decodebin, pad, bin);
}

int UnitPeerConnection::talkbackAudioProbe(GstPad*, void* info, void* context)
{
    auto* self = static_cast<UnitPeerConnection*>(context);
    // The peak as permille; for example a peak of 0.5 gives 500.
    const int permille = int(1000 * WebRtcBin::peakOf(GST_PAD_PROBE_INFO_BUFFER(static_cast<GstPadProbeInfo*>(info))));
    int seen = self->m_talkbackPeakPermille.load();
    // Raises the stored peak only when this one is larger. A failed compare_exchange_weak reloads
    // seen, and the loop ends once the stored value is at least permille.
    while (permille > seen && !self->m_talkbackPeakPermille.compare_exchange_weak(seen, permille)) { }
    ++self->m_talkbackBuffers;
    return GST_PAD_PROBE_OK;
}

namespace {

// Whether a decoded I420 picture shows anything but black: a bright sample in its luma plane. The
// station sends black frames while its camera is off, so this tells its picture from its stand-in.
std::optional<bool> showsPicture(GstPad* pad, GstBuffer* buffer)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return std::nullopt;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    const char* format = gst_structure_get_string(structure, "format");
    const bool i420 = format && std::strcmp(format, "I420") == 0;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    gst_caps_unref(caps);
    GstMapInfo map;
    if (!i420 || width <= 0 || height <= 0 || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return std::nullopt;
    // The width is rounded up to a multiple of 4, for example 322 gives 324. Every fourth row and
    // column of the luma plane is sampled, and a sample above 128 counts as bright.
    const int stride = (width + 3) & ~3;
    bool bright = false;
    // A buffer smaller than the luma plane gives false rather than being read past its end.
    if (map.size >= gsize(stride) * gsize(height)) {
        for (int y = 0; y < height && !bright; y += 4) {
            for (int x = 0; x < width; x += 4) {
                if (map.data[gsize(y) * gsize(stride) + gsize(x)] > 128) {
                    bright = true;
                    break;
                }
            }
        }
    }
    gst_buffer_unmap(buffer, &map);
    return bright;
}

} // namespace

int UnitPeerConnection::talkbackVideoProbe(GstPad* pad, void* info, void* context)
{
    auto* self = static_cast<UnitPeerConnection*>(context);
    ++self->m_talkbackFrames;
    // Each change between the station's picture and its black stand-in is reported at once, so the
    // time from the station's switch to its picture here can be measured.
    const auto picture = showsPicture(pad, GST_PAD_PROBE_INFO_BUFFER(static_cast<GstPadProbeInfo*>(info)));
    // exchange() returns the previous value, so only a change is logged; the first frame is
    // compared with the initial value.
    if (picture && self->m_talkbackPicture.exchange(*picture) != *picture)
        EventLog::write({ { "event", "talkbackPicture" }, { "showing", *picture } });
    return GST_PAD_PROBE_OK;
}

void UnitPeerConnection::handleFeedback(void*, unsigned type, unsigned fbtype, unsigned, unsigned, void*, void* context)
{
    // Only transport-wide congestion control feedback is counted.
    if (type == GST_RTCP_TYPE_RTPFB && fbtype == GST_RTCP_RTPFB_TYPE_TWCC)
        ++*static_cast<std::atomic<int>*>(context);
}
