#pragma once

#include "core/BaseViewModel.h"
#include "features/home/HomeEvent.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CleanDataUseCase;
class DeviceDiscoverer;
class DeviceRepository;
class LogoutUseCase;
class MqttSettingsRepository;
class NotificationsService;
class ServerSettingsRepository;
class SignInState;
class SubjectsRepository;
class UserRepository;
struct FcmMessage;

// The home screen's work: keeps discovery, the user and the paired device's name fresh while home
// shows, decides how the parent-unit tile starts monitoring, and signs out.
class HomeViewmodel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The other device of a group of exactly two; empty while none is known.
    Q_PROPERTY(QString pairedDeviceName READ pairedDeviceNameValue NOTIFY pairedDeviceNameChanged)
public:
    struct Services {
        std::shared_ptr<UserRepository> users;
        std::shared_ptr<LogoutUseCase> logout;
        std::shared_ptr<CleanDataUseCase> cleanData;
        std::shared_ptr<SubjectsRepository> subjects;
        std::shared_ptr<DeviceRepository> devices;
        std::shared_ptr<ServerSettingsRepository> serverSettings;
        std::shared_ptr<MqttSettingsRepository> mqttSettings;
        std::shared_ptr<DeviceDiscoverer> discoverer;
        std::shared_ptr<NotificationsService> notifications;
        std::shared_ptr<SignInState> signInState;

        static Services fromRegistry();
    };

    // Takes its services from the registry.
    explicit HomeViewmodel(QObject* parent = nullptr);
    HomeViewmodel(Services services, QObject* parent = nullptr);

    const std::optional<QString>& pairedDeviceName() const { return m_pairedDeviceName; }

    // Four independent steps: discovery's settings, the user, the paired name, push events.
    Q_INVOKABLE void load();
    // The parent-unit tile. Ignored while an operation shows the overlay, so a second tap cannot
    // open a second monitoring screen.
    Q_INVOKABLE void startMonitoringAsPu();
    // The subjects chosen in the selection, in the order given; ids the account no longer has
    // are left out.
    Q_INVOKABLE void startMonitoringSubjects(const QStringList& subjectIds);
    Q_INVOKABLE void callMonitorOnDevice(const QString& deviceId, const QString& subjectId);
    // Always ends signed out with the Logout event, whatever the backend or the clean-up answer.
    Q_INVOKABLE void logout();

Q_SIGNALS:
    // Not replayed to late listeners.
    void homeEvent(const HomeEvent& event);
    void pairedDeviceNameChanged();

private:
    QCoro::Task<void> loadSettings();
    QCoro::Task<void> refreshUser();
    QCoro::Task<void> loadPairedDeviceName();
    QCoro::Task<void> chooseMonitoring();
    QCoro::Task<void> monitorSubjects(QStringList subjectIds);
    QCoro::Task<void> signOut();
    void onFcmMessage(const FcmMessage& message);
    void fire(const HomeEvent& event);
    void setPairedDeviceName(std::optional<QString> name);
    QString pairedDeviceNameValue() const { return m_pairedDeviceName.value_or(QString()); }

    Services m_services;
    std::optional<QString> m_pairedDeviceName;
};
