#pragma once

#include "backend/model/device/DeviceInfo.h"
#include "backend/model/device/DevicePlatform.h"
#include "backend/model/device/DeviceResponse.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// This installation as a device of the account, and the account's devices.
class DeviceRepository {
public:
    virtual ~DeviceRepository() = default;

    // The stored device id; the first call of a session registers the installation.
    virtual QCoro::Task<Result<QString>> getDeviceId() = 0;
    virtual QCoro::Task<Result<DeviceResponse>> registerDevice() = 0;
    virtual QCoro::Task<Result<DeviceInfo>> getDeviceInfo() = 0;
    virtual DevicePlatform getDevicePlatform() const = 0;
    virtual QCoro::Task<Result<QList<DeviceResponse>>> getDevices(QString groupId, bool forceReload) = 0;
    virtual QCoro::Task<Result<void>> renameDevice(QString deviceId, QString name) = 0;
    virtual QCoro::Task<Result<void>> deleteDevice(QString deviceId, QString groupId) = 0;
    // Forgets the stored id, so the next getDeviceId registers again.
    virtual void cleanDeviceId() = 0;
    // Drops the device list held in memory (sign-out).
    virtual void forgetDevices() = 0;
};
