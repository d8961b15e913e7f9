/*
 * Stands in for device discovery. A test fills online with devices, and each lookup scans that
 * list in order and returns the first match. The setup calls do nothing, and disconnectFromGroup
 * only counts its calls.
 */
#pragma once

#include "discovery/DeviceDiscoverer.h"
#include "discovery/DeviceDiscoveryRepository.h"

#include <QList>

// Discovery as a list the test fills in: the devices that are online now.
class FakeDiscovery : public DeviceDiscoverer, public DeviceDiscoveryRepository {
public:
    QList<DiscoveryDevice> online;
    // Calls of disconnectFromGroup so far.
    int disconnects = 0;

    void setSettings(const MqttSettings&) override { }
    QList<DiscoveryDevice> devices() const override { return online; }
    void callToMonitor(const QString&, const QString&) override { }
    void updateInfo() override { }
    void setRejectionCallback(RejectionCallback) override { }

    // Only devices with the slave role count; the first one whose subject ids include the subject
    // wins.
    std::optional<DiscoveryDevice> getSlaveDevice(const QString& subjectId) const override
    {
        for (const DiscoveryDevice& device : online) {
            if (device.role == DeviceRole::slave && device.subjectIds.contains(subjectId))
                return device;
        }
        return std::nullopt;
    }
    std::optional<DiscoveryDevice> getDevice(const QString& deviceId) const override
    {
        for (const DiscoveryDevice& device : online) {
            if (device.deviceId == deviceId)
                return device;
        }
        return std::nullopt;
    }
    QCoro::Task<void> disconnectFromGroup() override
    {
        ++disconnects;
        co_return;
    }
    QCoro::Task<std::optional<DiscoveryDevice>> getSlaveDeviceInUse(QString subjectId) override
    {
        co_return getSlaveDevice(subjectId);
    }
};
