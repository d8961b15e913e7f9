/*
 * Assembles the broker connection settings from the server settings, this installation's device id
 * and description, and the application's name and version. The subject variant adds the watched
 * subject and role to the same base. Failures are not wrapped in a Result: valueOrThrow throws, as
 * the interface requires.
 */
#include "backend/repository/MqttSettingsRepositoryImpl.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/ServerSettingsRepository.h"

#include <QCoreApplication>

MqttSettingsRepositoryImpl::MqttSettingsRepositoryImpl(
    std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ServerSettingsRepository> serverSettings)
    : m_devices(std::move(devices))
    , m_serverSettings(std::move(serverSettings))
{ }

QCoro::Task<MqttSettings> MqttSettingsRepositoryImpl::getMqttSettings(QString groupId)
{
    MqttSettings settings;
    settings.serverSettings = (co_await m_serverSettings->getSettings()).valueOrThrow();
    // May register the installation when no device id is stored yet.
    settings.deviceId = (co_await m_devices->getDeviceId()).valueOrThrow();
    settings.platform = devicePlatformName(m_devices->getDevicePlatform());
    settings.deviceInfo = (co_await m_devices->getDeviceInfo()).valueOrThrow();
    // Falls back to the compiled version when the application object has none set.
    settings.appVersion = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(WIMSY_VERSION)
                                                                           : QCoreApplication::applicationVersion();
    settings.appName = QStringLiteral("wimsy3");
    settings.groupId = std::move(groupId);
    co_return settings;
}

QCoro::Task<MqttSettings> MqttSettingsRepositoryImpl::getSubjectMqttSettings(
    QString groupId, QString subjectId, DeviceRole role)
{
    MqttSettings settings = co_await getMqttSettings(std::move(groupId));
    settings.subjectId = std::move(subjectId);
    settings.role = role;
    co_return settings;
}
