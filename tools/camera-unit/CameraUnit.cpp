/*
 * Runs a simulated camera unit on an MQTT broker and drives it from JSON script commands. start
 * creates the MQTT client and wires its signals. Each connection subscribes first; on the first
 * acknowledgment the unit becomes ready, pings the discovery topic and publishes every status for
 * each watched subject. Incoming publications are sorted by type into discovery info, per-station
 * RTC signalling and controls. RTC signalling goes to one UnitPeerConnection per sending station,
 * made on that station's first RTC message; controls change m_state and publish the matching
 * status. runCommand lets a script announce, publish any status, change network behavior, end
 * peers and, given a backend session, record and upload clips or send alerts; leave and drop end
 * with finished.
 */
#include "CameraUnit.h"

#include "AudioLevelSource.h"
#include "ClipRecorder.h"
#include "EventLog.h"
#include "ReceivedPublication.h"
#include "UnitAccount.h"
#include "UnitMqttClient.h"
#include "UnitPeerConnection.h"

#include "messaging/CoreMessageType.h"
#include "messaging/MqttPayloadCodec.h"
#include "messaging/model/AudioLevelData.h"
#include "messaging/model/AudioTresholdData.h"
#include "messaging/model/BatteryData.h"
#include "messaging/model/CallToMonitorData.h"
#include "messaging/model/ConnectivityData.h"
#include "messaging/model/ControlMessageSubtype.h"
#include "messaging/model/CurrentCameraIdData.h"
#include "messaging/model/EnableData.h"
#include "messaging/model/PayloadFields.h"
#include "messaging/model/RtcMessageSubtype.h"
#include "messaging/model/SpeakData.h"
#include "messaging/model/SubjectActivityData.h"
#include "messaging/model/SwapCameraControlData.h"
#include "messaging/model/TorchAvailableData.h"
#include "messaging/model/TorchData.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <exception>

namespace {

// Upper bound, in milliseconds, on waiting for the bye to be delivered and for the disconnect,
// both in leave and in the drop command.
constexpr int kLastWordsMs = 3000;
// A phone's clips are short; a minute bounds what a script can ask the simulated unit to record.
constexpr int kMaxClipSeconds = 60;

std::string text(const QString& value)
{
    return value.toStdString();
}

// The percentage the station shows for a level; the unit compares it with the threshold.
int levelPercent(int level)
{
    // Maps -20 dB to 100 and -90 dB to 0, linearly in between: -55 gives p = -0.5 and so 50. Above
    // -20 the absolute value makes the percentage fall again: 0 dB gives p = 20/70, which rounds
    // to 71.
    const double p = (level + 20) / 70.0;
    return p == 0 ? 100 : int(std::lround(100 * (1 - std::abs(p))));
}

} // namespace

// The audio source is held by reference and not owned, so it must outlive the unit. The options
// seed the mutable state that controls and commands later change.
CameraUnit::CameraUnit(CameraUnitOptions options, AudioLevelSource& audio, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_audio(audio)
{
    m_state.cameras = m_options.cameras;
    m_state.batteryLevel = m_options.batteryLevel;
    m_state.batteryState = m_options.batteryState;
    m_state.connectivity = m_options.connectivity;
}

CameraUnit::~CameraUnit() = default;

// Replaces any earlier account; until this is called, recordClip and alert fail through account().
void CameraUnit::setBackendSession(BackendSession session)
{
    m_account = std::make_unique<UnitAccount>(
        UnitBackendClient::Settings { m_options.backend, m_options.apiKey, m_options.caFile }, std::move(session));
}

QString CameraUnit::prefix() const
{
    // Every topic the unit publishes or subscribes to starts with this group prefix.
    return QStringLiteral("wimsy3/") + m_options.groupId;
}

QString CameraUnit::discoveryTopic() const
{
    return prefix() + QStringLiteral("/deviceDiscovery");
}

QString CameraUnit::subjectTopic(const QString& subjectId, const QString& kind, const QString& subtype) const
{
    // For subject "s1", kind "control" and subtype "+" this gives prefix + "/s1/control/+", an
    // MQTT single-level wildcard. An empty subtype leaves the trailing slash, which handleControl
    // uses for a prefix match.
    return prefix() + QLatin1Char('/') + subjectId + QLatin1Char('/') + kind + QLatin1Char('/') + subtype;
}

QStringList CameraUnit::topics() const
{
    // The unit listens for discovery traffic, call-to-monitor requests and RTC messages addressed
    // to its own device id, plus every control of each watched subject.
    QStringList list { discoveryTopic(), prefix() + QStringLiteral("/control/callToMonitor"),
        prefix() + QStringLiteral("/rtc/") + m_options.deviceId };
    for (const QString& subjectId : m_options.subjectIds)
        list.append(subjectTopic(subjectId, QStringLiteral("control"), QStringLiteral("+")));
    return list;
}

DiscoveryDeviceData CameraUnit::announcement() const
{
    // deviceName and isPlaybackActive may have been changed by the set command; the next
    // announcement carries the new values.
    DiscoveryDeviceData data;
    data.version = m_options.appVersion;
    data.platform = m_options.platform;
    data.role = DeviceRole::slave;
    data.subjectIds = m_options.subjectIds;
    data.deviceName = m_options.name;
    data.appState = AppState::foreground;
    data.isPlaybackActive = m_isPlaybackActive;
    data.permissionStatus = 0;
    data.coreVersion = m_options.coreVersion;
    return data;
}

void CameraUnit::start()
{
    UnitMqttClient::Settings settings { m_options.broker, m_options.caFile, m_options.user, m_options.password,
        QStringLiteral("wimsy3-unit-") + m_options.deviceId };
    // A new client replaces any earlier one; m_ready stays false until onSubscribed.
    m_client = std::make_unique<UnitMqttClient>(std::move(settings));
    connect(m_client.get(), &UnitMqttClient::connected, this, &CameraUnit::onConnected);
    connect(m_client.get(), &UnitMqttClient::subscribed, this, &CameraUnit::onSubscribed);
    // Losing the connection clears m_ready, so audio levels stop being published and the next
    // subscription acknowledgment announces again.
    connect(m_client.get(), &UnitMqttClient::connectionLost, this, [this] {
        m_ready = false;
        EventLog::write({ { "event", "disconnected" } });
    });
    connect(m_client.get(), &UnitMqttClient::messageArrived, this, &CameraUnit::onMessage);
    // Levels arrive whenever the source runs; onLevel drops them until the unit is ready.
    connect(&m_audio, &AudioLevelSource::levelMeasured, this, &CameraUnit::onLevel);
    EventLog::write({ { "event", "starting" }, { "deviceId", text(m_options.deviceId) },
        { "groupId", text(m_options.groupId) }, { "subjectIds", PayloadFields::textListValue(m_options.subjectIds) } });
    m_client->start();
}

void CameraUnit::onConnected()
{
    EventLog::write({ { "event", "connected" } });
    // A clean session: every connection subscribes afresh, then announces once the broker has the
    // subscriptions, so the answers to the ping are heard.
    m_ready = false;
    m_client->subscribe(topics());
}

void CameraUnit::onSubscribed()
{
    // Later subscriptions, such as the one handleCallToMonitor makes, also acknowledge; this guard
    // keeps them from pinging and resending every status.
    if (m_ready)
        return;
    m_ready = true;
    EventLog::write({ { "event", "ready" } });
    announce(InfoMessageSubtype::ping);
    publishFullStatus(m_options.subjectIds);
}

void CameraUnit::leave()
{
    // Peers are dropped before the bye, so no media or signalling leaves while the unit says
    // goodbye.
    m_audio.stop();
    m_peers.clear();
    if (m_client && m_client->isConnected()) {
        const DiscoveryDeviceData data = announcement();
        // The bye is built here rather than through announce because it must be published with a
        // bounded wait, not queued on a connection about to close.
        const Message envelope { m_options.deviceId, QDateTime::currentMSecsSinceEpoch(),
            wireName(CoreMessageType::info), wireName(InfoMessageSubtype::bye) };
        const QByteArray bytes = MqttPayloadCodec::encode(MqttPayloadCodec::publicationText(envelope, data.toJson()));
        const bool delivered = m_client->publishAndWait(discoveryTopic(), bytes, kLastWordsMs);
        EventLog::write({ { "event", "published" }, { "subtype", "bye" }, { "delivered", delivered } });
        m_client->disconnectAndWait(kLastWordsMs);
    }
    EventLog::write({ { "event", "stopped" } });
    // finished is emitted even when there was no broker connection, so the caller always learns
    // that the unit stopped.
    Q_EMIT finished(0);
}

void CameraUnit::announce(InfoMessageSubtype subtype)
{
    publishEnvelope(discoveryTopic(), wireName(CoreMessageType::info), wireName(subtype), announcement().toJson());
}

void CameraUnit::publishEnvelope(
    const QString& topic, const QString& type, const QString& subtype, const std::optional<QString>& dataText)
{
    // Without a live connection the publication is dropped silently; nothing is queued for later.
    if (!m_client || !m_client->isConnected())
        return;
    const Message envelope { m_options.deviceId, QDateTime::currentMSecsSinceEpoch(), type, subtype };
    m_client->publish(topic, MqttPayloadCodec::encode(MqttPayloadCodec::publicationText(envelope, dataText)));
    // Audio levels are left out of the log because they come every measuring interval.
    if (subtype != wireName(StatusMessageSubtype::audioLevel))
        EventLog::write({ { "event", "published" }, { "topic", text(topic) }, { "type", text(type) },
            { "subtype", text(subtype) } });
}

void CameraUnit::publishStatus(StatusMessageSubtype subtype, const QString& dataText)
{
    // A status goes out once per watched subject, on that subject's status topic.
    for (const QString& subjectId : std::as_const(m_options.subjectIds))
        publishStatusTo(subjectId, wireName(subtype), dataText);
}

void CameraUnit::publishStatusTo(
    const QString& subjectId, const QString& subtype, const std::optional<QString>& dataText)
{
    publishEnvelope(subjectTopic(subjectId, QStringLiteral("status"), subtype), wireName(CoreMessageType::status),
        subtype, dataText);
}

void CameraUnit::publishFullStatus(const QStringList& subjectIds)
{
    // The same eleven reports go to each subject named. The current camera's id comes from
    // QList::value, which gives a default camera, and so its default id, when the index is out of
    // range.
    const QList<std::pair<StatusMessageSubtype, QString>> reports {
        { StatusMessageSubtype::state, SubjectActivityData { m_state.activity }.toJson() },
        { StatusMessageSubtype::audioThreshold, AudioTresholdData { m_state.audioThreshold }.toJson() },
        { StatusMessageSubtype::battery, BatteryData { m_state.batteryLevel, m_state.batteryState }.toJson() },
        { StatusMessageSubtype::connectivity, ConnectivityData { m_state.connectivity }.toJson() },
        { StatusMessageSubtype::torch, TorchData { m_state.torch }.toJson() },
        { StatusMessageSubtype::torchAvailable, TorchAvailableData { m_state.torchAvailable() }.toJson() },
        { StatusMessageSubtype::currentCameraId,
            CurrentCameraIdData { m_state.cameras.value(m_state.currentCamera).id }.toJson() },
        { StatusMessageSubtype::notificationsSettings, m_state.notifications.toJson() },
        { StatusMessageSubtype::motionDetectionSettings, m_state.motionDetection.toJson() },
        { StatusMessageSubtype::audioAnalysisSettings, m_state.audioAnalysis.toJson() },
        { StatusMessageSubtype::saveMode, m_state.saveMode.toJson() },
    };
    for (const QString& subjectId : subjectIds) {
        for (const auto& [subtype, dataText] : reports)
            publishStatusTo(subjectId, wireName(subtype), dataText);
    }
}

void CameraUnit::onLevel(int level)
{
    // Levels measured before the subscriptions are acknowledged, or after the connection is lost,
    // are dropped.
    if (!m_ready)
        return;
    publishStatus(StatusMessageSubtype::audioLevel, AudioLevelData { level }.toJson());
    updateActivity(level);
}

void CameraUnit::updateActivity(int level)
{
    // Example: with a threshold of 50, a level of -55 is 50 percent and makes the subject active;
    // -60 is about 43 percent and inactive.
    const QString activity
        = levelPercent(level) >= m_state.audioThreshold ? QStringLiteral("active") : QStringLiteral("inactive");
    // State is published only when it changes, not with every level.
    if (activity == m_state.activity)
        return;
    m_state.activity = activity;
    publishStatus(StatusMessageSubtype::state, SubjectActivityData { activity }.toJson());
}

void CameraUnit::onMessage(const QString& topic, const QByteArray& payload)
{
    // The unit's own device id is passed to the reader along with the publication; anything the
    // reader does not return decoded is dropped here.
    const auto decoded = ReceivedPublication::read(topic, payload, m_options.deviceId);
    if (!decoded)
        return;
    const Message& message = decoded->message;
    const auto type = fromWireName<CoreMessageType>(message.type);
    // Errors thrown while handling, such as fields of the wrong JSON type, are logged as
    // unreadable instead of leaving the slot.
    try {
        // Info counts only on the discovery topic; the other types are taken from any subscribed
        // topic.
        if (type == CoreMessageType::info && topic == discoveryTopic())
            handleInfo(message);
        else if (type == CoreMessageType::rtc)
            handleRtc(message, decoded->data);
        else if (type == CoreMessageType::control)
            handleControl(topic, message, decoded->data);
    } catch (const std::exception& error) {
        EventLog::write({ { "event", "unreadable" }, { "topic", text(topic) }, { "error", error.what() } });
    }
}

void CameraUnit::handleInfo(const Message& message)
{
    const auto subtype = fromWireName<InfoMessageSubtype>(message.subtype);
    // Answering a ping with a pong lets a newly arrived station learn about the unit without
    // waiting for its next announcement.
    if (subtype == InfoMessageSubtype::ping)
        announce(InfoMessageSubtype::pong);
    // A station that leaves takes its peer connection with it.
    else if (subtype == InfoMessageSubtype::bye && m_peers.erase(message.sender) > 0)
        EventLog::write({ { "event", "peerClosed" }, { "station", text(message.sender) } });
}

void CameraUnit::handleRtc(const Message& message, const std::optional<nlohmann::ordered_json>& data)
{
    const QString& station = message.sender;
    // The subtype is compared with its wire text directly; a bye from a station that has no peer
    // only returns.
    if (message.subtype == QLatin1String("bye")) {
        if (m_peers.erase(station) > 0)
            EventLog::write({ { "event", "peerClosed" }, { "station", text(station) } });
        return;
    }
    auto found = m_peers.find(station);
    if (found == m_peers.end()) {
        // Each station gets its own peer connection, keyed by the sender's id, and the peer's send
        // signal publishes back on that station's RTC topic.
        UnitPeerConnection::Settings settings { m_options.deviceId, station, m_options.videoCodec,
            m_options.iceAddresses, m_options.toneVolume };
        auto peer = std::make_unique<UnitPeerConnection>(std::move(settings));
        connect(peer.get(), &UnitPeerConnection::send, this,
            [this, station](const QString& subtype, const std::optional<QString>& dataText) {
                publishEnvelope(
                    prefix() + QStringLiteral("/rtc/") + station, wireName(CoreMessageType::rtc), subtype, dataText);
            });
        // A new peer starts from the current media choices and the script's ICE and media-hold
        // settings, so it matches the peers made earlier.
        peer->setSendingAudio(m_state.sendingAudio);
        peer->setSendingVideo(m_state.sendingVideo);
        peer->setShowingTalkbackVideo(m_state.receivingVideo);
        peer->setIceBlocked(m_iceBlocked);
        peer->setHoldingMedia(m_holdingMedia);
        try {
            peer->start();
        } catch (const std::exception& error) {
            // A peer whose start fails is not stored, so the station's next RTC message tries
            // again.
            EventLog::write({ { "event", "peerError" }, { "station", text(station) }, { "error", error.what() } });
            return;
        }
        // The peer is stored only after start succeeds; found then points at it for the hand-over
        // below.
        found = m_peers.emplace(station, std::move(peer)).first;
        // A station that starts watching is told the unit's whole state, as the stations already
        // listening were when the unit connected.
        publishFullStatus(m_options.subjectIds);
        // Starting has already negotiated: an empty SDP that asked for it needs nothing more.
        if (message.subtype == QLatin1String("sdp") && !data)
            return;
    }
    // Every message from a known station goes to its peer, and so does a new station's first
    // message unless it was an empty sdp.
    found->second->received(message.subtype, data);
}

void CameraUnit::applyMedia()
{
    // Only the three media choices are pushed here; ICE blocking and media holding are pushed by
    // their own commands.
    for (const auto& [station, peer] : m_peers) {
        peer->setSendingAudio(m_state.sendingAudio);
        peer->setSendingVideo(m_state.sendingVideo);
        peer->setShowingTalkbackVideo(m_state.receivingVideo);
    }
}

void CameraUnit::handleControl(
    const QString& topic, const Message& message, const std::optional<nlohmann::ordered_json>& data)
{
    // Every control the unit handles needs data; a control without it is logged and skipped.
    if (!data) {
        EventLog::write({ { "event", "ignored" }, { "topic", text(topic) }, { "why", "no data" } });
        return;
    }
    if (topic == prefix() + QStringLiteral("/control/callToMonitor")) {
        handleCallToMonitor(*data);
        return;
    }
    for (const QString& subjectId : std::as_const(m_options.subjectIds)) {
        // A control for a subject the unit does not watch matches no prefix and is ignored without
        // a log line.
        if (topic.startsWith(subjectTopic(subjectId, QStringLiteral("control"), QString()))) {
            applyControl(message.subtype, *data, message.sender);
            return;
        }
    }
}

void CameraUnit::handleCallToMonitor(const nlohmann::ordered_json& data)
{
    const CallToMonitorData request = CallToMonitorData::fromMap(data);
    // The topic is shared by the group, so requests for other devices arrive too and are ignored
    // here.
    if (request.deviceId != m_options.deviceId)
        return;
    if (m_options.callRejection) {
        const QString reason = wireName(*m_options.callRejection);
        EventLog::write(
            { { "event", "callToMonitor" }, { "subjectId", text(request.subjectId) }, { "answer", text(reason) } });
        // The reason is sent as a JSON string, hence the added quotes.
        publishEnvelope(discoveryTopic(), wireName(CoreMessageType::info),
            wireName(InfoMessageSubtype::monitoringRejected), QLatin1Char('"') + reason + QLatin1Char('"'));
        return;
    }
    EventLog::write(
        { { "event", "callToMonitor" }, { "subjectId", text(request.subjectId) }, { "answer", "started" } });
    // A subject already watched needs no new subscription or ping; the request is only logged.
    if (m_options.subjectIds.contains(request.subjectId))
        return;
    // Starts watching the subject: its controls are heard, the group learns it from a new ping.
    m_options.subjectIds.append(request.subjectId);
    // Only the new subject's controls are subscribed. The m_ready guard in onSubscribed keeps this
    // acknowledgment from pinging, so the ping is sent here directly.
    m_client->subscribe({ subjectTopic(request.subjectId, QStringLiteral("control"), QStringLiteral("+")) });
    announce(InfoMessageSubtype::ping);
    // Only the new subject gets the full status; the other subjects already have it.
    publishFullStatus({ request.subjectId });
}

void CameraUnit::applyControl(const QString& subtypeName, const nlohmann::ordered_json& data, const QString& sender)
{
    const auto subtype = fromWireName<ControlMessageSubtype>(subtypeName);
    // An unknown subtype name is logged and skipped, leaving media and state unchanged.
    if (!subtype) {
        EventLog::write({ { "event", "ignored" }, { "subtype", text(subtypeName) }, { "why", "unknown control" } });
        return;
    }
    switch (*subtype) {
    case ControlMessageSubtype::torch:
        m_state.torch = TorchData::fromMap(data).value;
        publishStatus(StatusMessageSubtype::torch, TorchData { m_state.torch }.toJson());
        break;
    case ControlMessageSubtype::audioThreshold:
        m_state.audioThreshold = AudioTresholdData::fromMap(data).audioThreshold;
        publishStatus(StatusMessageSubtype::audioThreshold, AudioTresholdData { m_state.audioThreshold }.toJson());
        break;
    case ControlMessageSubtype::nextCamera: {
        // The station names the orientation it switches to; without such a camera, take the next one.
        const QString orientation = SwapCameraControlData::fromMap(data).deviceCameraOrientation;
        int chosen = -1;
        // Example: with cameras front (0) and back (1), current 0, orientation "back" chooses 1.
        // With no camera of that orientation the index moves on: (0 + 1) % 2 = 1. With no cameras
        // at all the divisor is 1 and the index stays 0.
        for (int i = 0; i < m_state.cameras.size() && chosen < 0; ++i) {
            if (i != m_state.currentCamera && m_state.cameras[i].orientation == orientation)
                chosen = i;
        }
        m_state.currentCamera
            = chosen >= 0 ? chosen : (m_state.currentCamera + 1) % std::max<qsizetype>(1, m_state.cameras.size());
        publishCamera();
        break;
    }
    case ControlMessageSubtype::notificationsSettings:
        m_state.notifications = NotificationsSettingsData::fromMap(data);
        publishStatus(StatusMessageSubtype::notificationsSettings, m_state.notifications.toJson());
        break;
    case ControlMessageSubtype::motionDetectionSettings:
        m_state.motionDetection = MotionDetectionSettingsData::fromMap(data);
        publishStatus(StatusMessageSubtype::motionDetectionSettings, m_state.motionDetection.toJson());
        break;
    case ControlMessageSubtype::audioAnalysisSettings:
        m_state.audioAnalysis = AudioAnalysisSettingsData::fromMap(data);
        publishStatus(StatusMessageSubtype::audioAnalysisSettings, m_state.audioAnalysis.toJson());
        break;
    case ControlMessageSubtype::saveMode:
        m_state.saveMode = SaveModeData::fromMap(data);
        publishStatus(StatusMessageSubtype::saveMode, m_state.saveMode.toJson());
        break;
    case ControlMessageSubtype::audio:
        // Audio and video change only what the peers send; they publish no status.
        m_state.sendingAudio = EnableData::fromMap(data).enable;
        break;
    case ControlMessageSubtype::video:
        m_state.sendingVideo = EnableData::fromMap(data).enable;
        break;
    case ControlMessageSubtype::speakVideo: {
        // The unit tells every station who is talking to the child with video.
        m_state.receivingVideo = EnableData::fromMap(data).enable;
        // The speak status names the sender as the one talking with video.
        publishStatus(StatusMessageSubtype::speak, SpeakData { m_state.receivingVideo, sender }.toJson());
        break;
    }
    // Controls meant for other kinds of device end here, without touching media or writing the
    // applied log.
    default:
        EventLog::write({ { "event", "ignored" }, { "subtype", text(subtypeName) }, { "why", "not a unit control" } });
        return;
    }
    // Every handled control re-applies the media choices to all peers, whether or not they
    // changed.
    applyMedia();
    EventLog::write({ { "event", "applied" }, { "subtype", text(subtypeName) },
        { "media",
            { { "audio", m_state.sendingAudio }, { "video", m_state.sendingVideo },
                { "speakVideo", m_state.receivingVideo } } } });
}

void CameraUnit::publishCamera()
{
    publishStatus(StatusMessageSubtype::currentCameraId,
        CurrentCameraIdData { m_state.cameras.value(m_state.currentCamera).id }.toJson());
    publishStatus(StatusMessageSubtype::torchAvailable, TorchAvailableData { m_state.torchAvailable() }.toJson());
}

void CameraUnit::runCommand(const nlohmann::ordered_json& command)
{
    // Any exception, whether from a missing key, a wrong JSON type or a check below, becomes a
    // scriptError event; nothing escapes to the caller.
    try {
        // A command is one JSON object; its keys are checked in this order and only the first one
        // found runs.
        if (command.contains("say")) {
            const auto subtype
                = fromWireName<InfoMessageSubtype>(QString::fromStdString(command.at("say").get<std::string>()));
            // Only names that the info subtype knows are accepted; any other name fails the
            // command.
            if (!subtype)
                throw std::invalid_argument("say: ping, pong or bye");
            announce(*subtype);
        } else if (command.contains("callToMonitor")) {
            const CallToMonitorData request = CallToMonitorData::fromMap(command.at("callToMonitor"));
            // The request is published on the group's callToMonitor topic, as a station would send
            // it.
            publishEnvelope(prefix() + QStringLiteral("/control/callToMonitor"), wireName(CoreMessageType::control),
                wireName(ControlMessageSubtype::callToMonitor), request.toJson());
        } else if (command.contains("status")) {
            // Any subtype name and any data, so the unit can also send what no station expects.
            const QString subtype = QString::fromStdString(command.at("status").get<std::string>());
            // The data value is sent as the JSON text it was given, so a string keeps its quotes;
            // without "data", no data text is sent.
            const std::optional<QString> dataText = command.contains("data")
                ? std::optional<QString>(QString::fromStdString(command.at("data").dump()))
                : std::nullopt;
            // Either the one named subject, which need not be watched, or else every watched
            // subject.
            const QStringList subjects = command.contains("subject")
                ? QStringList { QString::fromStdString(command.at("subject").get<std::string>()) }
                : m_options.subjectIds;
            for (const QString& subjectId : subjects)
                publishStatusTo(subjectId, subtype, dataText);
        } else if (command.contains("raw")) {
            const QString topic = command.contains("topic")
                ? QString::fromStdString(command.at("topic").get<std::string>())
                : discoveryTopic();
            // Raw bytes go out without the envelope or the encoding that the other publications
            // use.
            if (m_client && m_client->isConnected())
                m_client->publish(topic, QByteArray::fromStdString(command.at("raw").get<std::string>()));
            EventLog::write({ { "event", "published" }, { "topic", text(topic) }, { "raw", true } });
        } else if (command.contains("set")) {
            // Changes what the next announcement says, without announcing.
            const auto& changes = command.at("set");
            if (changes.contains("deviceName"))
                m_options.name = QString::fromStdString(changes.at("deviceName").get<std::string>());
            if (changes.contains("isPlaybackActive"))
                m_isPlaybackActive = changes.at("isPlaybackActive").get<bool>();
            // A new battery level is published at once, unlike the name and playback changes.
            if (changes.contains("battery")) {
                m_state.batteryLevel = changes.at("battery").get<int>();
                publishStatus(
                    StatusMessageSubtype::battery, BatteryData { m_state.batteryLevel, m_state.batteryState }.toJson());
            }
        } else if (command.contains("blockIce")) {
            // Candidates held back both ways, as a network that lets no path through.
            m_iceBlocked = command.at("blockIce").get<bool>();
            for (const auto& [station, peer] : m_peers)
                peer->setIceBlocked(m_iceBlocked);
            if (m_peers.empty())
                EventLog::write({ { "event", "iceBlocked" }, { "blocked", m_iceBlocked } });
        } else if (command.contains("holdMedia")) {
            // A frozen capture: no RTP leaves, while the broker, statuses and ICE go on.
            m_holdingMedia = command.at("holdMedia").get<bool>();
            for (const auto& [station, peer] : m_peers)
                peer->setHoldingMedia(m_holdingMedia);
            EventLog::write({ { "event", "mediaHeld" }, { "held", m_holdingMedia } });
        } else if (command.contains("rtcBye")) {
            // Ends the peer connection with one station, as a unit that stops streaming to it.
            const QString station = QString::fromStdString(command.at("rtcBye").get<std::string>());
            // An empty id would name no station's RTC topic.
            if (station.isEmpty())
                throw std::invalid_argument("rtcBye: a station id");
            // The station is told before its peer is removed; the bye is sent even when the unit
            // has no peer for that station.
            publishEnvelope(prefix() + QStringLiteral("/rtc/") + station, wireName(CoreMessageType::rtc),
                wireName(RtcMessageSubtype::bye), std::nullopt);
            if (m_peers.erase(station) > 0)
                EventLog::write({ { "event", "peerClosed" }, { "station", text(station) } });
        } else if (command.contains("recordClip")) {
            recordClip(command);
        } else if (command.contains("alert")) {
            sendAlert(command);
        } else if (command.contains("drop")) {
            // Gone without a word, as when the phone loses its network.
            m_audio.stop();
            m_peers.clear();
            if (m_client)
                m_client->disconnectAndWait(kLastWordsMs);
            EventLog::write({ { "event", "dropped" } });
            Q_EMIT finished(0);
        } else {
            throw std::invalid_argument("unknown command");
        }
    } catch (const std::exception& error) {
        reportScriptError(command, QString::fromUtf8(error.what()));
    }
}

void CameraUnit::reportScriptError(const nlohmann::ordered_json& command, const QString& error, int status)
{
    // The failing command is echoed whole, so a script's log shows which step failed.
    nlohmann::ordered_json event { { "event", "scriptError" }, { "command", command }, { "error", text(error) } };
    // The HTTP status is added only when it is above zero, that is, when an answer came.
    if (status > 0)
        event["status"] = status;
    EventLog::write(event);
}

UnitAccount& CameraUnit::account(const char* command) const
{
    // The thrown error reaches runCommand's handler and is reported as a script error.
    if (!m_account)
        throw std::invalid_argument(std::string(command)
            + ": the unit has no backend session (it registers with --backend, --api-key and --pairing-code)");
    return *m_account;
}

QString CameraUnit::commandSubject(const nlohmann::ordered_json& arguments, const char* command) const
{
    // A non-object argument, such as a bare string, is treated as having no subject.
    const auto subject = arguments.is_object() ? arguments.find("subject") : arguments.end();
    if (subject == arguments.end() || !subject->is_string() || subject->get<std::string>().empty())
        throw std::invalid_argument(std::string(command) + ": \"subject\" must be a subject id");
    const QString subjectId = QString::fromStdString(subject->get<std::string>());
    // Only watched subjects are allowed, so a clip or alert cannot name a subject the unit was
    // never given.
    if (!m_options.subjectIds.contains(subjectId))
        throw std::invalid_argument(std::string(command) + ": the unit watches no subject " + text(subjectId));
    return subjectId;
}

void CameraUnit::recordClip(const nlohmann::ordered_json& command)
{
    const auto& arguments = command.at("recordClip");
    UnitAccount& unitAccount = account("recordClip");
    const QString subjectId = commandSubject(arguments, "recordClip");
    const auto seconds = arguments.find("seconds");
    // All checks run before anything is recorded: the account, then the subject, then seconds from
    // 1 to kMaxClipSeconds.
    if (seconds == arguments.end() || !seconds->is_number_integer() || seconds->get<qint64>() < 1
        || seconds->get<qint64>() > kMaxClipSeconds)
        throw std::invalid_argument(
            "recordClip: \"seconds\" must be a whole number from 1 to " + std::to_string(kMaxClipSeconds));
    // One temporary folder is made on first use and kept for later clips; it lives as long as the
    // unit.
    if (!m_clipDir)
        m_clipDir = std::make_unique<QTemporaryDir>();
    if (!m_clipDir->isValid())
        throw std::runtime_error("recordClip: no folder for the clip: " + text(m_clipDir->errorString()));
    // Clips are numbered from 1 for each unit, so names such as clip-1.webm and clip-2.webm never
    // collide in the folder.
    const QString filePath = m_clipDir->filePath(QStringLiteral("clip-%1.webm").arg(++m_clipCount));
    const qint64 createdAt = QDateTime::currentMSecsSinceEpoch();

    // Records while the unit goes on serving its stations; the upload follows the finished file.
    auto* recorder = new ClipRecorder(filePath, int(seconds->get<qint64>()), m_options.toneVolume, this);
    // The lambdas copy the command, because the reference given to runCommand is gone when
    // recording ends. They need no this, since reportScriptError is called without an object.
    connect(recorder, &ClipRecorder::failed, this, [recorder, command](const QString& error) {
        recorder->deleteLater();
        reportScriptError(command, QStringLiteral("recordClip: ") + error);
    });
    // The upload starts only once the file is complete, stamped with the time taken before
    // recording began.
    connect(recorder, &ClipRecorder::finished, this, [recorder, command, subjectId, filePath, createdAt, &unitAccount] {
        recorder->deleteLater();
        unitAccount.uploadClip(
            subjectId, filePath, createdAt,
            [subjectId, filePath](const Content& content) {
                // The file is removed whether the upload succeeds or fails, so the folder holds
                // only clips still recording or uploading.
                QFile::remove(filePath);
                EventLog::write({ { "event", "clipUploaded" }, { "subject", text(subjectId) },
                    { "objectUuid", text(content.objectUuid) } });
            },
            [command, filePath](int status, const QString& error) {
                QFile::remove(filePath);
                reportScriptError(command,
                    status > 0
                        ? QStringLiteral("recordClip: the upload was answered with HTTP %1: %2").arg(status).arg(error)
                        : QStringLiteral("recordClip: the upload got no answer: ") + error,
                    status);
            });
    });
    recorder->start();
}

void CameraUnit::sendAlert(const nlohmann::ordered_json& command)
{
    const auto& arguments = command.at("alert");
    UnitAccount& unitAccount = account("alert");
    const QString subjectId = commandSubject(arguments, "alert");
    const auto type = arguments.find("statusType");
    // Any text goes out as it is, so a station can also be sent a type it does not know.
    if (type == arguments.end() || !type->is_string() || type->get<std::string>().empty())
        throw std::invalid_argument("alert: \"statusType\" must be a status type such as \"BABY_CRY_DETECTED\"");
    // The alert carries the subject, the send time, the status type text as given, and the unit's
    // device id as its sender.
    const FirebaseStatus status { subjectId, QDateTime::currentMSecsSinceEpoch(),
        QString::fromStdString(type->get<std::string>()), m_options.deviceId };
    unitAccount.sendStatus(
        status,
        [status] {
            EventLog::write({ { "event", "alertSent" }, { "subject", text(status.fromSubject) },
                { "statusType", text(status.statusType) } });
        },
        [command](int code, const QString& error) {
            // A positive code means the service answered with an error; zero or less means no
            // answer came.
            reportScriptError(command,
                code > 0 ? QStringLiteral("alert: answered with HTTP %1: %2").arg(code).arg(error)
                         : QStringLiteral("alert: no answer: ") + error,
                code);
        });
}
