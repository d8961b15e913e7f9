#include "discovery/DeviceDiscovererImpl.h"

#include "messaging/ControlMessage.h"
#include "messaging/InfoMessage.h"
#include "messaging/model/CallToMonitorData.h"

#include <algorithm>

namespace {

// The version of the discovery exchange this station speaks.
const QString kOwnCoreVersion = QStringLiteral("0.1");

// How long a refusal waits for a listener; older ones answered a call nobody waits for now.
constexpr qint64 kPendingRejectionMs = 10'000;

} // namespace

DeviceDiscovererImpl::DeviceDiscovererImpl(ProviderSource provider, QObject* parent)
    : DeviceDiscoverer(parent)
    , m_providerSource(std::move(provider))
{ }

DeviceDiscovererImpl::~DeviceDiscovererImpl()
{
    QObject::disconnect(m_stateListener);
}

void DeviceDiscovererImpl::setSettings(const MqttSettings& settings)
{
    m_settings = settings;
    // The new Messenger is made before the old one goes, so topics both need stay subscribed.
    auto messenger = Messenger::make(settings, m_providerSource());
    QObject::disconnect(m_stateListener);
    m_messenger = std::move(messenger);
    m_stateListener = QObject::connect(
        m_messenger.get(), &Messenger::connectionStateChanged, this, [this](BrokerConnectionState state) {
            if (state == BrokerConnectionState::connected)
                onConnected();
        });
    // The same settings keep a running connection, which announces no new state.
    if (m_messenger->connectionState() == BrokerConnectionState::connected)
        onConnected();
}

void DeviceDiscovererImpl::onConnected()
{
    // The Messenger keeps one entry per subscriber and type, so subscribing on every connection
    // never makes a message arrive twice (nor a ping be answered twice).
    const auto callback = [this](const std::shared_ptr<const BaseMessage>& message) { messageReceived(message); };
    m_messenger->subscribe(CoreMessageType::info, this, callback);
    m_messenger->subscribe(CoreMessageType::control, this, callback);
    m_ownData = buildOwnData();
    updateInfo();
}

DiscoveryDeviceData DeviceDiscovererImpl::buildOwnData() const
{
    DiscoveryDeviceData data;
    data.version = m_settings->appVersion;
    data.platform = m_settings->platform;
    data.role = DeviceRole::undefined;
    data.deviceName = m_settings->deviceInfo.name;
    data.appState = AppState::foreground;
    data.isPlaybackActive = false;
    data.permissionStatus = 0;
    data.coreVersion = kOwnCoreVersion;
    return data;
}

void DeviceDiscovererImpl::updateInfo()
{
    if (!m_settings)
        return;
    m_ownData = buildOwnData();
    publishOwnData(InfoMessageSubtype::ping);
}

void DeviceDiscovererImpl::publishOwnData(InfoMessageSubtype subtype)
{
    if (!m_ownData || !m_settings || !m_messenger)
        return;
    m_messenger->publish(*InfoMessage::outgoing(subtype, m_settings->deviceId, m_ownData->toJson()));
}

void DeviceDiscovererImpl::messageReceived(const std::shared_ptr<const BaseMessage>& message)
{
    if (!m_settings || message->sender == m_settings->deviceId)
        return;
    if (const auto* info = dynamic_cast<const InfoMessage*>(message.get()))
        infoMessageReceived(*info);
    else if (const auto* control = dynamic_cast<const ControlMessage*>(message.get()))
        controlMessageReceived(*control);
}

void DeviceDiscovererImpl::infoMessageReceived(const InfoMessage& message)
{
    switch (message.subtype) {
    case InfoMessageSubtype::ping:
        // Answered even when the announcement turns out unreadable: the pong only says we are here.
        publishOwnData(InfoMessageSubtype::pong);
        record(message);
        break;
    case InfoMessageSubtype::pong:
        record(message);
        break;
    case InfoMessageSubtype::bye:
        m_devices.removeIf([&](const DiscoveryDevice& device) { return device.deviceId == message.sender; });
        Q_EMIT updates();
        break;
    case InfoMessageSubtype::monitoringRejected:
        if (message.data && message.data->is_string()) {
            // An unknown reason makes the message unreadable; the Messenger logs it.
            const auto reason
                = requireWireName<MonitoringRejectionReason>(QString::fromStdString(message.data->get<std::string>()));
            if (m_rejectionCallback) {
                m_rejectionCallback(reason);
            } else {
                m_pendingRejection = reason;
                m_pendingRejectionAge.start();
            }
        }
        break;
    case InfoMessageSubtype::deviceDeleted:
    case InfoMessageSubtype::monitoringAccepted:
    case InfoMessageSubtype::deviceUpdated:
    case InfoMessageSubtype::snapshot:
        break;
    }
}

void DeviceDiscovererImpl::controlMessageReceived(const ControlMessage& message)
{
    if (message.subtype != ControlMessageSubtype::callToMonitor || !message.data)
        return;
    const CallToMonitorData request = CallToMonitorData::fromMap(message.json().value_or(*message.data));
    if (request.deviceId != m_settings->deviceId || !m_ownData)
        return;
    // This station never starts monitoring on another device's request.
    m_messenger->publish(*InfoMessage::outgoing(
        InfoMessageSubtype::monitoringRejected, m_settings->deviceId, QStringLiteral("\"unimplemented\"")));
}

void DeviceDiscovererImpl::record(const InfoMessage& message)
{
    // Throws on an unreadable announcement before anything is stored.
    const DiscoveryDeviceData data = *message.getPingPongData();
    DiscoveryDevice device;
    device.deviceId = message.sender;
    device.role = data.role;
    device.subjectIds = data.subjectIds;
    device.deviceName = data.deviceName;
    device.isPlaybackActive = data.isPlaybackActive.value_or(false);
    device.coreVersion = data.coreVersion;
    device.active = true;
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
        [&](const DiscoveryDevice& known) { return known.deviceId == device.deviceId; });
    if (found != m_devices.end())
        *found = device;
    else
        m_devices.append(device);
    Q_EMIT updates();
}

std::optional<DiscoveryDevice> DeviceDiscovererImpl::getSlaveDevice(const QString& subjectId) const
{
    for (const DiscoveryDevice& device : m_devices) {
        if (device.role == DeviceRole::slave && device.subjectIds.contains(subjectId))
            return device;
    }
    return std::nullopt;
}

std::optional<DiscoveryDevice> DeviceDiscovererImpl::getDevice(const QString& deviceId) const
{
    for (const DiscoveryDevice& device : m_devices) {
        if (device.deviceId == deviceId)
            return device;
    }
    return std::nullopt;
}

void DeviceDiscovererImpl::callToMonitor(const QString& subjectId, const QString& deviceId)
{
    if (!m_ownData || !m_settings || !m_messenger)
        return;
    // Without a subject the Messenger sends it to <prefix>/control/callToMonitor.
    m_messenger->publish(*ControlMessage::outgoing(ControlMessageSubtype::callToMonitor, m_settings->deviceId,
        CallToMonitorData { subjectId, deviceId }.toJson()));
}

void DeviceDiscovererImpl::setRejectionCallback(RejectionCallback callback)
{
    m_rejectionCallback = std::move(callback);
    if (!m_rejectionCallback || !m_pendingRejection)
        return;
    const MonitoringRejectionReason reason = *m_pendingRejection;
    const bool fresh = m_pendingRejectionAge.elapsed() <= kPendingRejectionMs;
    m_pendingRejection.reset();
    if (!fresh)
        return;
    // Later, so the listener that just installed its callback has finished being built.
    QMetaObject::invokeMethod(
        this,
        [this, reason]() {
            if (m_rejectionCallback)
                m_rejectionCallback(reason);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> DeviceDiscovererImpl::disconnectFromGroup()
{
    if (m_messenger)
        m_messenger->unsubscribeFromAll();
    co_return;
}
