#pragma once

#include "discovery/DeviceDiscoverer.h"
#include "messaging/BaseMessage.h"
#include "messaging/Messenger.h"
#include "messaging/model/DiscoveryDeviceData.h"
#include "messaging/model/InfoMessageSubtype.h"
#include "messaging/MqttProvider.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <optional>

class ControlMessage;
class InfoMessage;

// The station's side of device discovery, as a device of role "undefined": it pings whenever the
// shared connection comes up, answers every ping with a pong, lists the devices that ping or pong
// until they say bye, and refuses every call to monitor that names it.
//
// There is no timer: a device that vanishes without bye stays listed. The list survives new
// settings, lost connections and leaving the group.
//
// A refusal that arrives while no one listens (home has asked a unit and the monitoring screen is
// still being built) is kept for a while and handed to the next rejection callback.
class DeviceDiscovererImpl : public DeviceDiscoverer {
    Q_OBJECT
public:
    using ProviderSource = std::function<std::shared_ptr<MqttProvider>()>;

    // The provider is asked for only when settings arrive, so the shared connection is not made at
    // start-up; tests hand in a provider of their own.
    explicit DeviceDiscovererImpl(ProviderSource provider = &MqttProvider::mqttProvider, QObject* parent = nullptr);
    ~DeviceDiscovererImpl() override;

    void setSettings(const MqttSettings& settings) override;
    std::optional<DiscoveryDevice> getSlaveDevice(const QString& subjectId) const override;
    std::optional<DiscoveryDevice> getDevice(const QString& deviceId) const override;
    QList<DiscoveryDevice> devices() const override { return m_devices; }
    void callToMonitor(const QString& subjectId, const QString& deviceId) override;
    void updateInfo() override;
    void setRejectionCallback(RejectionCallback callback) override;
    QCoro::Task<void> disconnectFromGroup() override;

private:
    void onConnected();
    void messageReceived(const std::shared_ptr<const BaseMessage>& message);
    void infoMessageReceived(const InfoMessage& message);
    void controlMessageReceived(const ControlMessage& message);
    void publishOwnData(InfoMessageSubtype subtype);
    void record(const InfoMessage& message);
    DiscoveryDeviceData buildOwnData() const;

    ProviderSource m_providerSource;
    std::shared_ptr<Messenger> m_messenger;
    QMetaObject::Connection m_stateListener;
    std::optional<MqttSettings> m_settings;
    std::optional<DiscoveryDeviceData> m_ownData;
    RejectionCallback m_rejectionCallback;
    std::optional<MonitoringRejectionReason> m_pendingRejection;
    QElapsedTimer m_pendingRejectionAge;
    // Insertion order is the order devices first appeared; a new announcement replaces in place.
    QList<DiscoveryDevice> m_devices;
};
