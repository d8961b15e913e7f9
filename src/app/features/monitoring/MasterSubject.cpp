/*
 * Runs one monitoring session of a watched subject on the parent station. setSettings builds a
 * messenger from the MQTT settings and subscribes to status and info once the broker connects. A
 * status, pong or rtc message from the unit that deviceIdForSubject names for the subject binds
 * that unit and builds a PeerConnection, whose rtc traffic then goes through the same messenger.
 * The unit's status reports are mirrored into members through assign, which emits a member's
 * signal only on real change. The parent's changes go the other way: each is applied locally
 * first, sent as a control message, and restored with controlNotSent when the send fails. Every
 * entry point checks m_disposed, and dispose releases the peer connection, renderers and
 * subscriptions once.
 */
#include "features/monitoring/MasterSubject.h"

#include "backend/model/server/IceServers.h"
#include "backend/storage/PreferenceStore.h"
#include "logging/Logger.h"
#include "media/PeerConnection.h"
#include "messaging/ControlMessage.h"
#include "messaging/InfoMessage.h"
#include "messaging/Messenger.h"
#include "messaging/RtcMessage.h"
#include "messaging/StatusMessage.h"
#include "messaging/model/AudioAnalysisSettingsData.h"
#include "messaging/model/AudioLevelData.h"
#include "messaging/model/AudioTresholdData.h"
#include "messaging/model/BatteryData.h"
#include "messaging/model/ConnectivityData.h"
#include "messaging/model/CurrentCameraIdData.h"
#include "messaging/model/EnableData.h"
#include "messaging/model/MotionData.h"
#include "messaging/model/MotionDetectionSettingsData.h"
#include "messaging/model/NotificationsSettingsData.h"
#include "messaging/model/SaveModeData.h"
#include "messaging/model/SubjectActivityData.h"
#include "messaging/model/SwapCameraControlData.h"
#include "messaging/model/TorchAvailableData.h"
#include "messaging/model/TorchData.h"
#include "messaging/model/VpnData.h"

#include <QCoroCore>
#include <QJsonDocument>

#include <cmath>
#include <stdexcept>

namespace {

QString videoRecordedKey(const QString& subjectId)
{
    // Each subject gets its own preference key for the clip alert switch.
    return QStringLiteral("notificationVideoRecorded-") + subjectId;
}

// The "Motion detected" alert lives on this station only; kept per subject like the clip alert, so it
// does not come back on at each monitoring.
QString motionDetectedKey(const QString& subjectId)
{
    return QStringLiteral("notificationMotionDetected-") + subjectId;
}

// Parameters, not captures: the write outlives the call that starts it.
QCoro::Task<void> storeSwitch(std::shared_ptr<PreferenceStore> preferences, QString key, bool enabled)
{
    // Failures are logged instead of rethrown, so callers that start the write and never wait on
    // it get no exception.
    try {
        co_await preferences->setBool(key, enabled);
    } catch (const std::exception& error) {
        Logger::error(LogType::subject,
            QStringLiteral("Unable to store the notification switch ") + key + QStringLiteral(": ")
                + QString::fromUtf8(error.what()));
    }
}

// A record's fields as QML reads them.
template <typename Record>
QVariant recordValue(const std::optional<Record>& record)
{
    // An absent record gives an invalid QVariant, which QML reads as undefined. A present one is
    // round-tripped through its JSON text into a map.
    if (!record)
        return {};
    return QJsonDocument::fromJson(record->toJson().toUtf8()).toVariant();
}

} // namespace

MasterSubject::MasterSubject(std::shared_ptr<PreferenceStore> preferences, MessengerFactory makeMessenger, QObject* parent)
    : BaseSubject(parent)
    , m_preferences(std::move(preferences))
    , m_makeMessenger(std::move(makeMessenger))
{
    // An empty factory is replaced by Messenger::make, so setSettings can always call
    // m_makeMessenger.
    if (!m_makeMessenger)
        m_makeMessenger = [](const MqttSettings& settings) { return Messenger::make(settings); };
    // Rendered frames are forwarded only while the session is alive.
    listen(&m_remoteRenderer, &VideoRenderer::frameRendered, this, [this] {
        if (!m_disposed)
            Q_EMIT remoteVideoFrame();
    });
}

MasterSubject::~MasterSubject()
{
    // Destruction without an earlier dispose still releases everything through dispose.
    if (!m_disposed)
        dispose();
}

template <typename T>
void MasterSubject::assign(T& member, T value, void (MasterSubject::*changed)())
{
    // Nothing is assigned after dispose, and an equal value emits nothing. This lets the restore
    // paths call assign freely without extra signals.
    if (m_disposed || member == value)
        return;
    member = std::move(value);
    Q_EMIT(this->*changed)();
}

QString MasterSubject::subjectId() const
{
    // The id is empty when no settings are set yet or the settings carry no subject id.
    return m_settings && m_settings->subjectId ? *m_settings->subjectId : QString();
}

void MasterSubject::setSettings(const MqttSettings& settings)
{
    if (m_disposed)
        return;
    // Each call makes a new messenger and replaces the previous one.
    m_settings = settings;
    m_ownDeviceId = settings.deviceId;
    m_messenger = m_makeMessenger(settings);
    listen(m_messenger.get(), &Messenger::connectionStateChanged, this, [this] { onBrokerStateChanged(); });
    // Called once at once, so a messenger that is already connected is subscribed without waiting
    // for a state change.
    onBrokerStateChanged();

    // Read after setSettings returns; a session disposed meanwhile keeps what it has.
    QCoro::connect(m_preferences->getBool(videoRecordedKey(subjectId())), this, [this](std::optional<bool> stored) {
        // A switch never stored counts as on.
        assign(m_notificationVideoRecorded, stored.value_or(true), &MasterSubject::notificationVideoRecordedChanged);
    });
    QCoro::connect(m_preferences->getBool(motionDetectedKey(subjectId())), this, [this](std::optional<bool> stored) {
        // Only motionDetected comes from the station's preference. The other alert switches keep
        // what the unit reported.
        Notifications notifications = m_notificationsSettings;
        notifications.motionDetected = stored.value_or(true);
        assign(m_notificationsSettings, notifications, &MasterSubject::notificationsSettingsChanged);
    });
}

void MasterSubject::onBrokerStateChanged()
{
    // Subscribing again on every connection is harmless: one entry per subscriber and type.
    if (m_messenger && m_messenger->connectionState() == BrokerConnectionState::connected)
        subscribeToSession();
}

void MasterSubject::subscribeToSession()
{
    // Status and info share one callback. messageReceived dispatches on the message's type.
    auto callback = [this](const std::shared_ptr<const BaseMessage>& message) { messageReceived(message); };
    m_messenger->subscribe(CoreMessageType::status, this, callback);
    m_messenger->subscribe(CoreMessageType::info, this, callback);
}

void MasterSubject::messageReceived(const std::shared_ptr<const BaseMessage>& message)
{
    // Messages this station sent itself come back from the broker and are dropped here, as are
    // null ones.
    if (m_disposed || !message || message->sender == m_ownDeviceId)
        return;
    switch (message->type()) {
    case CoreMessageType::status:
        // A message whose type says status but whose object is another class fails the cast and is
        // ignored. The same holds for info and rtc.
        if (const auto status = std::dynamic_pointer_cast<const StatusMessage>(message))
            statusMessageReceived(*status);
        break;
    case CoreMessageType::info:
        if (const auto info = std::dynamic_pointer_cast<const InfoMessage>(message))
            infoMessageReceived(*info);
        break;
    case CoreMessageType::rtc:
        if (const auto rtc = std::dynamic_pointer_cast<const RtcMessage>(message))
            rtcMessageReceived(*rtc);
        break;
    default:
        break;
    }
}

bool MasterSubject::isKnownUnit(const QString& deviceId) const
{
    // A unit counts as known only when the deviceIdForSubject callback exists, both ids are
    // non-empty, and the callback's device id for this subject equals the sender.
    if (deviceId.isEmpty() || subjectId().isEmpty() || !deviceIdForSubject)
        return false;
    const std::optional<QString> known = deviceIdForSubject(subjectId());
    return known && *known == deviceId;
}

void MasterSubject::statusMessageReceived(const StatusMessage& message)
{
    if (m_disposed)
        return;
    // While no unit is bound, a status from the known unit binds it. Once bound, every status from
    // it emits unitHeard.
    if (!m_slaveDeviceId && isKnownUnit(message.sender))
        initiatePeerConnection(message.sender);
    if (m_slaveDeviceId && message.sender == *m_slaveDeviceId)
        Q_EMIT unitHeard();
    // Field parsing and the camera lookup can throw. The exception is caught here, so one report
    // never stops message handling.
    try {
        applyStatus(message);
    } catch (const std::exception& error) {
        // One unreadable report changes nothing; the next one is handled as usual.
        Logger::warning(LogType::subject,
            QStringLiteral("Unable to handle status ") + message.subtypeName() + QStringLiteral(": ")
                + QString::fromUtf8(error.what()));
    }
}

int MasterSubject::audioLevelPercentage(int level)
{
    // The level is mapped around -20 over a span of 70. For example, -20 gives p = 0 and 100 %. 15
    // gives p = 0.5 and 50 %. Both 50 and -90 give p = ±1 and 0 %.
    const double p = (level + 20) / 70.0;
    if (p == 0)
        return 100;
    return int(std::round(100 * (1 - std::abs(p))));
}

void MasterSubject::applyStatus(const StatusMessage& message)
{
    // A report without data passes an empty JSON value to fromMap.
    const nlohmann::ordered_json data = message.json().value_or(nlohmann::ordered_json());
    switch (message.subtype) {
    case StatusMessageSubtype::state:
        assign(m_activeState, activeStateFromName(SubjectActivityData::fromMap(data).activity),
            &MasterSubject::activeStateChanged);
        break;
    case StatusMessageSubtype::audioLevel: {
        const int percentage = audioLevelPercentage(AudioLevelData::fromMap(data).audioLevel);
        // The history is changed directly rather than through assign, so the disposed check is
        // repeated here.
        if (m_disposed)
            return;
        m_audioLevelHistory.append(percentage);
        // A night of reports is tens of thousands of values; the chart shows far fewer.
        if (m_audioLevelHistory.size() > kAudioLevelHistoryLimit)
            m_audioLevelHistory.remove(0, m_audioLevelHistory.size() - kAudioLevelHistoryLimit);
        Q_EMIT audioLevelHistoryChanged();
        break;
    }
    case StatusMessageSubtype::audioThreshold:
        assign(m_audioThreshold, AudioTresholdData::fromMap(data).audioThreshold, &MasterSubject::audioThresholdChanged);
        break;
    case StatusMessageSubtype::torch:
        assign(m_torchBrightness, TorchData::fromMap(data).value, &MasterSubject::torchBrightnessChanged);
        break;
    case StatusMessageSubtype::torchAvailable:
        assign(m_torchAvailable, TorchAvailableData::fromMap(data).available, &MasterSubject::torchAvailableChanged);
        break;
    case StatusMessageSubtype::currentCameraId: {
        const QString id = CurrentCameraIdData::fromMap(data).id;
        // Both throws land in statusMessageReceived's catch. The orientation then stays as it was
        // until a later report names a known camera.
        if (!m_cameras)
            throw std::runtime_error("the cameras are not known yet");
        for (const Camera& camera : *m_cameras) {
            if (camera.id == id) {
                setCameraOrientation(cameraOrientationWithName(camera.orientation));
                return;
            }
        }
        throw std::runtime_error("no known camera has the id \"" + id.toStdString() + "\"");
    }
    case StatusMessageSubtype::battery: {
        const BatteryData battery = BatteryData::fromMap(data);
        assign(m_batteryState, Battery { battery.level, batteryStateFromName(battery.state) },
            &MasterSubject::batteryStateChanged);
        break;
    }
    case StatusMessageSubtype::notificationsSettings: {
        const NotificationsSettingsData settings = NotificationsSettingsData::fromMap(data);
        // The unit reports four alert switches. motionDetected is the station's own and is kept
        // from the current value.
        Notifications notifications = m_notificationsSettings;
        notifications.unpluggedFromBatteryCharging = settings.batteryCharging;
        notifications.batteryLowLevel = settings.batteryLowLevel;
        notifications.childDisconnect = settings.childDisconnect;
        notifications.childAwake = settings.childAwake;
        assign(m_notificationsSettings, notifications, &MasterSubject::notificationsSettingsChanged);
        break;
    }
    case StatusMessageSubtype::motionDetectionSettings: {
        const MotionDetectionSettingsData settings = MotionDetectionSettingsData::fromMap(data);
        MotionDetectionSettings motion;
        motion.enable = settings.enable;
        // Missing optional fields count as off, and a missing intensity counts as "medium".
        motion.isSavingVideoEnabled = settings.isSavingVideoEnabled.value_or(false);
        motion.isMotionSirenEnabled = settings.isMotionSirenEnabled.value_or(false);
        motion.motionDetectionIntensity
            = motionDetectionIntensityFromName(settings.motionDetectionIntensity.value_or(QStringLiteral("medium")));
        assign(m_motionDetectionSettings, motion, &MasterSubject::motionDetectionSettingsChanged);
        break;
    }
    case StatusMessageSubtype::audioAnalysisSettings:
        assign(m_isAudioAnalysisEnabled, AudioAnalysisSettingsData::fromMap(data).enable,
            &MasterSubject::isAudioAnalysisEnabledChanged);
        break;
    case StatusMessageSubtype::connectivity:
        assign(m_connectivityState, connectivityStateFromValue(ConnectivityData::fromMap(data).type),
            &MasterSubject::connectivityStateChanged);
        break;
    case StatusMessageSubtype::vpn:
        assign(m_vpn, VpnData::fromMap(data).vpn, &MasterSubject::vpnChanged);
        break;
    case StatusMessageSubtype::motion:
        assign(m_motionState, motionStateFromValue(MotionData::fromMap(data).state), &MasterSubject::motionStateChanged);
        break;
    case StatusMessageSubtype::audioAnalysis:
        // These records are replaced by each report and are never cleared back to empty here.
        assign(m_audioAnalysis, std::optional(AudioAnalysisData::fromMap(data)), &MasterSubject::audioAnalysisChanged);
        break;
    case StatusMessageSubtype::speak:
        assign(m_speak, std::optional(SpeakData::fromMap(data)), &MasterSubject::speakChanged);
        break;
    case StatusMessageSubtype::videoPlayback:
        assign(m_videoPlayback, std::optional(VideoPlaybackData::fromMap(data)), &MasterSubject::videoPlaybackChanged);
        break;
    case StatusMessageSubtype::lullaby:
        assign(m_lullaby, std::optional(LullabyData::fromMap(data)), &MasterSubject::lullabyChanged);
        break;
    case StatusMessageSubtype::cameraServer:
        assign(m_cameraServer, std::optional(CameraServerData::fromMap(data)), &MasterSubject::cameraServerChanged);
        break;
    case StatusMessageSubtype::saveMode: {
        const SaveModeData saveMode = SaveModeData::fromMap(data);
        assign(m_isLowDataModeEnabled, saveMode.isLowDataModeEnabled, &MasterSubject::isLowDataModeEnabledChanged);
        assign(m_isPowerSaveModeEnabled, saveMode.isPowerSaveModeEnabled,
            &MasterSubject::isPowerSaveModeEnabledChanged);
        break;
    }
    case StatusMessageSubtype::playback:
        // Playback reports are accepted without any change.
        break;
    }
}

void MasterSubject::infoMessageReceived(const InfoMessage& message)
{
    if (m_disposed)
        return;
    // A pong from another known unit while one is bound rebinds the session. This happens only if
    // its ping data names it a slave serving this subject. Pong data that cannot be read is
    // ignored.
    if (message.subtype == InfoMessageSubtype::pong && m_slaveDeviceId && message.sender != *m_slaveDeviceId
        && isKnownUnit(message.sender)) {
        std::optional<DiscoveryDeviceData> data;
        try {
            data = message.getPingPongData();
        } catch (const std::exception&) {
            return;
        }
        if (data && data->role == DeviceRole::slave && data->subjectIds.contains(subjectId()))
            initiatePeerConnection(message.sender);
        return;
    }
    // Any other info counts only from the bound unit. A bye ends the session, and a ping or pong
    // marks the unit as heard.
    if (!m_slaveDeviceId || message.sender != *m_slaveDeviceId)
        return;
    if (message.subtype == InfoMessageSubtype::bye) {
        Q_EMIT unitLeft();
        stopPeerConnection();
    } else if (message.subtype == InfoMessageSubtype::ping || message.subtype == InfoMessageSubtype::pong) {
        Q_EMIT unitHeard();
    }
}

void MasterSubject::rtcMessageReceived(const RtcMessage& message)
{
    if (m_disposed)
        return;
    // Every session of this station hears the station's one rtc topic: only the subject's own unit
    // may bind it or speak to its peer connection.
    if (!m_slaveDeviceId) {
        // Before a unit is bound, the first rtc message from the known unit binds it. Messages
        // from anyone else are dropped.
        if (isKnownUnit(message.sender))
            initiatePeerConnection(message.sender);
        return;
    }
    if (message.sender != *m_slaveDeviceId)
        return;
    if (message.subtype == RtcMessageSubtype::bye) {
        Q_EMIT unitLeft();
        stopPeerConnection();
        return;
    }
    // Without a peer connection the message is dropped.
    if (m_peerConnection)
        m_peerConnection->messageReceived(message);
}

void MasterSubject::initiatePeerConnection(const QString& deviceId)
{
    if (m_disposed)
        return;
    // The slave id is set first. An existing peer connection to a different device loses its rtc
    // subscription and is dropped. For example, bound to A, a pong from B sets B and drops A's
    // connection, and a new one is built below for B.
    setSlaveDeviceId(deviceId);
    if (m_peerConnection && m_peerConnection->peerId() != deviceId) {
        if (m_messenger)
            m_messenger->unsubscribe(CoreMessageType::rtc, this);
        dropPeerConnection();
    }
    // An existing connection to the same device is kept, and nothing is built before setSettings
    // has supplied a messenger and settings.
    if (!m_messenger || m_peerConnection || !m_settings)
        return;
    const QList<QVariantMap> iceServers
        = m_settings->serverSettings ? allIceServers(*m_settings->serverSettings) : QList<QVariantMap>();
    m_peerConnection = PeerConnection::make(
        m_messenger, iceServers, m_ownDeviceId, deviceId, &m_localRenderer, &m_remoteRenderer);
    // The connections are kept so dropPeerConnection can disconnect exactly these, and no others.
    m_peerListeners.append(connect(m_peerConnection.get(), &PeerConnection::connectionStateChanged, this,
        [this](PeerConnectionState state) { onPeerConnectionState(state); }));
    m_peerListeners.append(connect(
        m_peerConnection.get(), &PeerConnection::iceConnectionStateChanged, this, [this](IceConnectionState state) {
            if (!m_disposed && (state == IceConnectionState::connected || state == IceConnectionState::completed))
                Q_EMIT unitHeard();
        }));
    m_peerListeners.append(
        connect(m_peerConnection.get(), &PeerConnection::remoteAudioBufferReceived, this, [this](double peak, int buffers) {
            // The total of remote audio buffers keeps growing across calls.
            m_remoteAudioBuffers += buffers;
            Q_EMIT remoteAudioBuffer(peak);
        }));
    // rtc is subscribed only once a peer connection exists, and those messages go through the same
    // dispatch as status and info.
    m_messenger->subscribe(
        CoreMessageType::rtc, this, [this](const std::shared_ptr<const BaseMessage>& message) { messageReceived(message); });
}

void MasterSubject::dropPeerConnection()
{
    // Listeners are cut before stop, so state changes during stop never reach
    // onPeerConnectionState.
    for (const auto& listener : std::as_const(m_peerListeners))
        disconnect(listener);
    m_peerListeners.clear();
    if (m_peerConnection)
        m_peerConnection->stop();
    m_peerConnection.reset();
}

void MasterSubject::onPeerConnectionState(PeerConnectionState state)
{
    if (m_disposed)
        return;
    Logger::debug(LogType::webrtc, QStringLiteral("Peer connection changed state to ") + peerConnectionStateName(state));
    switch (state) {
    case PeerConnectionState::closed:
    case PeerConnectionState::failed:
        // Closed and failed both end the media, then fall through to the disconnected handling.
        Q_EMIT mediaEnded();
        [[fallthrough]];
    case PeerConnectionState::disconnected:
        setConnectionStatus(ConnectionStatus::disconnected);
        assign(m_isConnecting, false, &MasterSubject::isConnectingChanged);
        break;
    case PeerConnectionState::fresh:
        // A fresh connection shows as connecting but leaves isConnecting unchanged.
        setConnectionStatus(ConnectionStatus::connecting);
        break;
    case PeerConnectionState::connecting:
        setConnectionStatus(ConnectionStatus::connecting);
        assign(m_isConnecting, true, &MasterSubject::isConnectingChanged);
        break;
    case PeerConnectionState::connected:
        setConnectionStatus(ConnectionStatus::connected);
        assign(m_isConnecting, false, &MasterSubject::isConnectingChanged);
        // The parent's last choice for each switch, or the start values: listening on, the rest off.
        startListening(m_pendingListen);
        // Each call runs with the status already connected, so each one applies its switch and,
        // where it has one, sends its control message.
        startWatchingVideo(m_pendingWatchVideo);
        startTalking(m_pendingTalk);
        startSendingVideo(m_pendingSendVideo);
        break;
    }
}

void MasterSubject::stopPeerConnection()
{
    if (m_disposed)
        return;
    // Clearing the slave id lets the next message from a known unit bind again. The pending
    // choices stay, to be replayed on the next connection.
    setSlaveDeviceId(std::nullopt);
    dropPeerConnection();
    setConnectionStatus(ConnectionStatus::disconnected);
    assign(m_isListening, false, &MasterSubject::isListeningChanged);
    assign(m_isWatchingVideo, false, &MasterSubject::isWatchingVideoChanged);
}

void MasterSubject::setPending(bool& pending, bool value)
{
    // All pending flags share the single pendingChanged signal.
    assign(pending, value, &MasterSubject::pendingChanged);
}

// The choice is always recorded as pending first. When not connected it waits, returning true, for
// the connected state to replay it. When connected the flag is set and the control is sent. On a
// failed send both flag and pending go back to their earlier values, controlNotSent carries the
// wire name, and the result is false.
bool MasterSubject::switchMedia(
    ControlMessageSubtype subtype, bool enable, bool& flag, bool& pending, void (MasterSubject::*changed)())
{
    if (m_disposed)
        return false;
    const bool previousFlag = flag;
    const bool previousPending = pending;
    setPending(pending, enable);
    if (m_connectionStatus != ConnectionStatus::connected)
        return true;
    assign(flag, enable, changed);
    if (sendControl(subtype, EnableData { enable }.toJson()))
        return true;
    assign(flag, previousFlag, changed);
    setPending(pending, previousPending);
    Q_EMIT controlNotSent(wireName(subtype));
    return false;
}

bool MasterSubject::startListening(bool enable)
{
    return switchMedia(
        ControlMessageSubtype::audio, enable, m_isListening, m_pendingListen, &MasterSubject::isListeningChanged);
}

bool MasterSubject::startWatchingVideo(bool enable)
{
    return switchMedia(ControlMessageSubtype::video, enable, m_isWatchingVideo, m_pendingWatchVideo,
        &MasterSubject::isWatchingVideoChanged);
}

bool MasterSubject::startTalking(bool enable)
{
    // Talking sends no control message. It only switches the peer connection's outgoing audio, and
    // it returns true unless the session is disposed.
    if (m_disposed)
        return false;
    setPending(m_pendingTalk, enable);
    if (m_connectionStatus != ConnectionStatus::connected)
        return true;
    assign(m_isTalking, enable, &MasterSubject::isTalkingChanged);
    if (m_peerConnection)
        m_peerConnection->setSendingAudioEnabled(enable);
    return true;
}

bool MasterSubject::startSendingVideo(bool enable)
{
    if (m_disposed)
        return false;
    // Another station already talks to the unit with its picture.
    if (enable && m_speak && m_speak->isActive && m_speak->deviceId.value_or(QString()) != m_ownDeviceId)
        return false;
    if (!switchMedia(ControlMessageSubtype::speakVideo, enable, m_isSendingVideo, m_pendingSendVideo,
            &MasterSubject::isSendingVideoChanged))
        return false;
    // The outgoing picture is switched on the peer connection only once the control message was
    // sent on a live connection.
    if (m_connectionStatus == ConnectionStatus::connected && m_peerConnection)
        m_peerConnection->setSendingVideoEnabled(enable);
    return true;
}

bool MasterSubject::sendControl(ControlMessageSubtype subtype, const QString& dataText)
{
    // Without a messenger nothing can be sent, and every caller treats that as a failed send.
    if (!m_messenger)
        return false;
    return m_messenger->publish(*ControlMessage::outgoing(subtype, m_ownDeviceId, dataText));
}

template <typename T>
void MasterSubject::sendOrRestore(ControlMessageSubtype subtype, const QString& dataText, T& member, T previous,
    void (MasterSubject::*changed)())
{
    // Without a messenger yet the value simply stays local.
    if (!m_messenger || m_disposed || sendControl(subtype, dataText))
        return;
    assign(member, std::move(previous), changed);
    Q_EMIT controlNotSent(wireName(subtype));
}

void MasterSubject::setCameras(const QList<Camera>& cameras)
{
    if (m_disposed)
        return;
    const bool couldSwitch = canSwitchCamera();
    const bool known = m_cameras.has_value();
    assign(m_cameras, std::optional(cameras), &MasterSubject::camerasChanged);
    // canSwitchCameraChanged and cameraStateChanged fire the first time cameras are known, or when
    // switchability changes, even if the list itself is equal.
    if (!known || couldSwitch != canSwitchCamera()) {
        Q_EMIT canSwitchCameraChanged();
        Q_EMIT cameraStateChanged();
    }
}

bool MasterSubject::canSwitchCamera() const
{
    if (!m_cameras)
        return false;
    // Switching needs at least two front- or back-facing cameras. For example, front and back give
    // true, and front with an orientation named otherwise gives false.
    int switchable = 0;
    for (const Camera& camera : *m_cameras) {
        if (camera.orientation == QLatin1String("front") || camera.orientation == QLatin1String("back"))
            ++switchable;
    }
    return switchable > 1;
}

void MasterSubject::setCameraOrientation(CameraOrientation orientation)
{
    if (m_disposed || m_cameraOrientation == orientation)
        return;
    // An orientation change emits both its own signal and the shared camera state signal.
    m_cameraOrientation = orientation;
    Q_EMIT cameraOrientationChanged();
    Q_EMIT cameraStateChanged();
}

void MasterSubject::setConnectionStatus(ConnectionStatus status)
{
    assign(m_connectionStatus, status, &MasterSubject::connectionStatusChanged);
}

void MasterSubject::setSlaveDeviceId(std::optional<QString> deviceId)
{
    assign(m_slaveDeviceId, std::move(deviceId), &MasterSubject::slaveDeviceIdChanged);
}

void MasterSubject::updateCapabilities(const Capabilities& capabilities)
{
    assign(m_capabilities, std::optional(capabilities), &MasterSubject::capabilitiesChanged);
}

void MasterSubject::updateSupportsSaveMode(bool supported)
{
    assign(m_supportsSaveMode, supported, &MasterSubject::supportsSaveModeChanged);
}

void MasterSubject::updateActiveState(ActiveState state)
{
    assign(m_activeState, state, &MasterSubject::activeStateChanged);
}

void MasterSubject::switchCamera()
{
    if (m_disposed)
        return;
    const CameraOrientation previous = m_cameraOrientation;
    // The next orientation alternates front and back. Any other orientation becomes other, and
    // that is still sent to the unit.
    const CameraOrientation next = previous == CameraOrientation::front ? CameraOrientation::back
        : previous == CameraOrientation::back                          ? CameraOrientation::front
                                                                       : CameraOrientation::other;
    setCameraOrientation(next);
    // Without a messenger the new orientation stays local. A failed send restores the previous
    // one.
    if (!m_messenger || sendControl(ControlMessageSubtype::nextCamera,
            SwapCameraControlData { cameraOrientationName(next) }.toJson()))
        return;
    setCameraOrientation(previous);
    Q_EMIT controlNotSent(wireName(ControlMessageSubtype::nextCamera));
}

void MasterSubject::updateTorch(int value)
{
    // The previous value is kept before assign, so sendOrRestore can put it back.
    const int previous = m_torchBrightness;
    assign(m_torchBrightness, value, &MasterSubject::torchBrightnessChanged);
    sendOrRestore(
        ControlMessageSubtype::torch, TorchData { value }.toJson(), m_torchBrightness, previous,
        &MasterSubject::torchBrightnessChanged);
}

void MasterSubject::sendMotionDetectionSettings(const MotionDetectionSettings& previous)
{
    // The whole motion detection settings are sent each time, not only the field that changed.
    const MotionDetectionSettingsData data { m_motionDetectionSettings.enable,
        m_motionDetectionSettings.isSavingVideoEnabled, m_motionDetectionSettings.isMotionSirenEnabled,
        motionDetectionIntensityName(m_motionDetectionSettings.motionDetectionIntensity) };
    sendOrRestore(ControlMessageSubtype::motionDetectionSettings, data.toJson(), m_motionDetectionSettings, previous,
        &MasterSubject::motionDetectionSettingsChanged);
}

void MasterSubject::updateMotionDetection(bool enable)
{
    const MotionDetectionSettings previous = m_motionDetectionSettings;
    // The with* helpers return changed copies, and the previous settings stay intact for the
    // restore.
    assign(m_motionDetectionSettings, previous.withEnable(enable), &MasterSubject::motionDetectionSettingsChanged);
    sendMotionDetectionSettings(previous);
}

void MasterSubject::updateMotionDetectionIntensity(MotionDetectionIntensity intensity)
{
    const MotionDetectionSettings previous = m_motionDetectionSettings;
    assign(m_motionDetectionSettings, previous.withIntensity(intensity), &MasterSubject::motionDetectionSettingsChanged);
    sendMotionDetectionSettings(previous);
}

void MasterSubject::updateMotionDetectionRecordSettings(bool enable)
{
    const MotionDetectionSettings previous = m_motionDetectionSettings;
    assign(m_motionDetectionSettings, previous.withSavingVideo(enable), &MasterSubject::motionDetectionSettingsChanged);
    sendMotionDetectionSettings(previous);
}

void MasterSubject::updateNotificationsSettings(const Notifications& notifications)
{
    const Notifications previous = m_notificationsSettings;
    assign(m_notificationsSettings, notifications, &MasterSubject::notificationsSettingsChanged);
    const NotificationsSettingsData data { notifications.unpluggedFromBatteryCharging, notifications.batteryLowLevel,
        notifications.childDisconnect, notifications.childAwake };
    sendOrRestore(ControlMessageSubtype::notificationsSettings, data.toJson(), m_notificationsSettings, previous,
        &MasterSubject::notificationsSettingsChanged);
    // The unit's message carries only four switches, so motionDetected is stored locally instead.
    // If the send failed, the restore makes it equal previous again, and nothing is stored.
    if (!m_disposed && m_notificationsSettings.motionDetected != previous.motionDetected)
        QCoro::connect(storeSwitch(m_preferences, motionDetectedKey(subjectId()), m_notificationsSettings.motionDetected),
            this, [] {});
}

void MasterSubject::sendSaveMode(bool powerSave, bool lowData, bool lowResolution, std::function<void()> restore)
{
    // The three save-mode values always travel together, so each update sends the current values
    // of the other two.
    if (!m_messenger || m_disposed
        || sendControl(ControlMessageSubtype::saveMode, SaveModeData { powerSave, lowData, lowResolution }.toJson()))
        return;
    restore();
    Q_EMIT controlNotSent(wireName(ControlMessageSubtype::saveMode));
}

void MasterSubject::updatePowerSaveMode(bool enabled)
{
    const bool previous = m_isPowerSaveModeEnabled;
    assign(m_isPowerSaveModeEnabled, enabled, &MasterSubject::isPowerSaveModeEnabledChanged);
    // Low resolution is sent as on exactly when the video quality is basic.
    sendSaveMode(enabled, m_isLowDataModeEnabled, m_videoQuality == VideoQuality::basic, [this, previous] {
        assign(m_isPowerSaveModeEnabled, previous, &MasterSubject::isPowerSaveModeEnabledChanged);
    });
}

void MasterSubject::updateLowDataMode(bool enabled)
{
    const bool previous = m_isLowDataModeEnabled;
    assign(m_isLowDataModeEnabled, enabled, &MasterSubject::isLowDataModeEnabledChanged);
    sendSaveMode(m_isPowerSaveModeEnabled, enabled, m_videoQuality == VideoQuality::basic, [this, previous] {
        assign(m_isLowDataModeEnabled, previous, &MasterSubject::isLowDataModeEnabledChanged);
    });
}

void MasterSubject::updateVideoQuality(VideoQuality quality)
{
    const VideoQuality previous = m_videoQuality;
    assign(m_videoQuality, quality, &MasterSubject::videoQualityChanged);
    sendSaveMode(m_isPowerSaveModeEnabled, m_isLowDataModeEnabled, quality == VideoQuality::basic,
        [this, previous] { assign(m_videoQuality, previous, &MasterSubject::videoQualityChanged); });
}

void MasterSubject::updateAudioAnalysis(bool enabled)
{
    const bool previous = m_isAudioAnalysisEnabled;
    assign(m_isAudioAnalysisEnabled, enabled, &MasterSubject::isAudioAnalysisEnabledChanged);
    sendOrRestore(ControlMessageSubtype::audioAnalysisSettings, AudioAnalysisSettingsData { enabled }.toJson(),
        m_isAudioAnalysisEnabled, previous, &MasterSubject::isAudioAnalysisEnabledChanged);
}

void MasterSubject::updateAudioThreshold(int value)
{
    const int previous = m_audioThreshold;
    assign(m_audioThreshold, value, &MasterSubject::audioThresholdChanged);
    sendOrRestore(ControlMessageSubtype::audioThreshold, AudioTresholdData { value }.toJson(), m_audioThreshold,
        previous, &MasterSubject::audioThresholdChanged);
}

void MasterSubject::updateNotificationVideoRecorded(bool enabled)
{
    if (m_disposed)
        return;
    // The clip alert switch is only stored per subject. No control message goes to the unit.
    assign(m_notificationVideoRecorded, enabled, &MasterSubject::notificationVideoRecordedChanged);
    QCoro::connect(storeSwitch(m_preferences, videoRecordedKey(subjectId()), enabled), this, [] {});
}

void MasterSubject::dispose()
{
    if (m_disposed)
        return;
    // Closed first: stopping the peer connection may run the event loop, and nothing that arrives
    // meanwhile may change the session or dispose it a second time.
    m_disposed = true;
    dropPeerConnection();
    // The renderers let go of their video sinks before the messenger goes.
    m_remoteRenderer.setVideoSink(nullptr);
    m_localRenderer.setVideoSink(nullptr);
    if (m_messenger) {
        m_messenger->unsubscribe(CoreMessageType::status, this);
        m_messenger->unsubscribe(CoreMessageType::info, this);
        m_messenger->unsubscribe(CoreMessageType::rtc, this);
    }
    m_messenger.reset();
    // The disposed signal comes last, once every connection and subscription is released.
    cancelAllSubscriptions();
    Q_EMIT disposed();
}

QVariant MasterSubject::slaveDeviceIdValue() const
{
    // An unbound unit gives an invalid QVariant, read as undefined in QML.
    return m_slaveDeviceId ? QVariant(*m_slaveDeviceId) : QVariant();
}

QVariant MasterSubject::camerasValue() const
{
    // Cameras never reported give undefined. A reported empty list gives an empty list.
    if (!m_cameras)
        return {};
    QVariantList list;
    for (const Camera& camera : *m_cameras)
        list.append(QJsonDocument::fromJson(camera.toJson()).toVariant());
    return list;
}

QVariant MasterSubject::capabilitiesValue() const
{
    return m_capabilities ? QJsonDocument::fromJson(m_capabilities->toJson()).toVariant() : QVariant();
}

QVariantList MasterSubject::audioLevelHistoryValue() const
{
    QVariantList list;
    list.reserve(m_audioLevelHistory.size());
    // The history is copied oldest first, the order the chart draws it.
    for (const int value : m_audioLevelHistory)
        list.append(value);
    return list;
}

QVariant MasterSubject::vpnValue() const
{
    return m_vpn ? QVariant(*m_vpn) : QVariant();
}

QVariant MasterSubject::speakValue() const
{
    return recordValue(m_speak);
}

QVariant MasterSubject::audioAnalysisValue() const
{
    return recordValue(m_audioAnalysis);
}

QVariant MasterSubject::videoPlaybackValue() const
{
    return recordValue(m_videoPlayback);
}

QVariant MasterSubject::lullabyValue() const
{
    return recordValue(m_lullaby);
}

QVariant MasterSubject::cameraServerValue() const
{
    return recordValue(m_cameraServer);
}
