#pragma once

#include "discovery/DiscoveryDevice.h"
#include "messaging/model/MonitoringRejectionReason.h"
#include "messaging/MqttSettings.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The live list of the account's online devices, kept from the group's discovery topic. One
// discoverer exists for the whole run; it hears nothing until the account's settings arrive.
class DeviceDiscoverer : public QObject {
    Q_OBJECT
public:
    using RejectionCallback = std::function<void(MonitoringRejectionReason)>;

    using QObject::QObject;
    ~DeviceDiscoverer() override = default;

    // Joins the account's discovery exchange with the account's settings (no subject). A later call
    // replaces the earlier settings and their Messenger.
    virtual void setSettings(const MqttSettings& settings) = 0;

    // The first camera unit, in the order devices appeared, that watches the subject.
    virtual std::optional<DiscoveryDevice> getSlaveDevice(const QString& subjectId) const = 0;
    virtual std::optional<DiscoveryDevice> getDevice(const QString& deviceId) const = 0;
    // Every online device in the order it first appeared.
    virtual QList<DiscoveryDevice> devices() const = 0;

    // Asks the device to start monitoring the subject; a refusal comes back to the rejection callback.
    virtual void callToMonitor(const QString& subjectId, const QString& deviceId) = 0;
    // Refresh: rebuilds this station's announcement and pings, so every online device answers.
    virtual void updateInfo() = 0;
    // Set by the monitoring view model; called with the reason another device refused a call.
    virtual void setRejectionCallback(RejectionCallback callback) = 0;

    // Leaves the account's broker topics; the list stays.
    virtual QCoro::Task<void> disconnectFromGroup() = 0;

Q_SIGNALS:
    // The list may have changed.
    void updates();
};
