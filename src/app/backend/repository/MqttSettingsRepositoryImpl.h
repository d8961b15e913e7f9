/*
 * Declares the settings repository built on the device and server settings repositories. It holds
 * them through shared pointers, queries them on every call and keeps no state of its own.
 */
#pragma once

#include "backend/repository/MqttSettingsRepository.h"

#include <memory>

class DeviceRepository;
class ServerSettingsRepository;

class MqttSettingsRepositoryImpl : public MqttSettingsRepository {
public:
    MqttSettingsRepositoryImpl(
        std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ServerSettingsRepository> serverSettings);

    QCoro::Task<MqttSettings> getMqttSettings(QString groupId) override;
    QCoro::Task<MqttSettings> getSubjectMqttSettings(QString groupId, QString subjectId, DeviceRole role) override;

private:
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<ServerSettingsRepository> m_serverSettings;
};
