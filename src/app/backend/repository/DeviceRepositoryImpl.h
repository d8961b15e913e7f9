#pragma once

#include "backend/repository/DeviceRepository.h"

#include <QFuture>

#include <memory>
#include <optional>

class HttpClient;
class PreferenceStore;

class DeviceRepositoryImpl : public DeviceRepository {
public:
    // modelFile: where the computer's model name is read from (the firmware's product name).
    DeviceRepositoryImpl(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences,
        QString modelFile = QStringLiteral("/sys/class/dmi/id/product_name"));

    QCoro::Task<Result<QString>> getDeviceId() override;
    QCoro::Task<Result<DeviceResponse>> registerDevice() override;
    QCoro::Task<Result<DeviceInfo>> getDeviceInfo() override;
    DevicePlatform getDevicePlatform() const override { return DevicePlatform::linux; }
    QCoro::Task<Result<QList<DeviceResponse>>> getDevices(QString groupId, bool forceReload) override;
    QCoro::Task<Result<void>> renameDevice(QString deviceId, QString name) override;
    QCoro::Task<Result<void>> deleteDevice(QString deviceId, QString groupId) override;
    void cleanDeviceId() override;
    void forgetDevices() override { m_devices.reset(); }

private:
    QCoro::Task<Result<QString>> readOrRegisterDeviceId();

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
    QString m_modelFile;
    std::optional<QList<DeviceResponse>> m_devices;
    // The first call of a fresh installation registers; calls that overlap it wait for its answer
    // instead of registering devices of their own.
    std::optional<QFuture<Result<QString>>> m_pendingId;
};
