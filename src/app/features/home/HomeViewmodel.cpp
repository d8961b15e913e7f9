/*
 * Drives the home screen. It builds its services from the registry or takes them ready-made. load
 * starts three independent coroutines (the discovery settings, a forced user refresh, the paired
 * device's name) and a push-message listener. The parent-unit tile, the subject selection and
 * sign-out each run as an operation, and each ends in one HomeEvent sent through fire, which drops
 * events once the view model is disposed. The errors along the way are logged and published
 * through BaseViewModel.
 */
#include "features/home/HomeViewmodel.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/ServerSettingsRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/ExecuteSafeAsync.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscoverer.h"
#include "discovery/usecase/LogoutUseCase.h"
#include "logging/Logger.h"

HomeViewmodel::Services HomeViewmodel::Services::fromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    // The services are given in the order of the Services fields. A new field needs its getShared
    // call at the same place in this list.
    return { registry.getShared<UserRepository>(), registry.getShared<LogoutUseCase>(),
        registry.getShared<CleanDataUseCase>(), registry.getShared<SubjectsRepository>(),
        registry.getShared<DeviceRepository>(), registry.getShared<ServerSettingsRepository>(),
        registry.getShared<MqttSettingsRepository>(), registry.getShared<DeviceDiscoverer>(),
        registry.getShared<NotificationsService>(), registry.getShared<SignInState>() };
}

HomeViewmodel::HomeViewmodel(QObject* parent)
    : HomeViewmodel(Services::fromRegistry(), parent)
{ }

HomeViewmodel::HomeViewmodel(Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_services(std::move(services))
{ }

void HomeViewmodel::load()
{
    // Independent: a failure of one does not hold back the others.
    runWithoutLoading([this]() -> QCoro::Task<void> { co_await loadSettings(); });
    runWithoutLoading([this]() -> QCoro::Task<void> { co_await refreshUser(); });
    runWithoutLoading([this]() -> QCoro::Task<void> { co_await loadPairedDeviceName(); });
    // Push messages are followed from the moment load runs. Before load, group and subject changes
    // go unnoticed.
    listen(m_services.notifications.get(), &NotificationsService::fcmMessage, this,
        [this](const FcmMessage& message) { onFcmMessage(message); });
}

QCoro::Task<void> HomeViewmodel::loadSettings()
{
    // Every failing step logs its text and publishes the same error, then the coroutine stops.
    // Later steps never run on an earlier failure.
    const auto failed = [this](const ExceptionPtr& error) {
        Logger::error(LogType::flow, QStringLiteral("Load settings failed: ") + error->text());
        publishError(error);
    };
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        failed(group.exception());
        co_return;
    }
    // Only the success of the server settings is checked here. Any failure stops the coroutine
    // before the MQTT settings are fetched.
    const auto server = co_await m_services.serverSettings->getSettings();
    if (!server.isSuccess()) {
        failed(server.exception());
        co_return;
    }
    // The settings repository throws instead of answering with a Result.
    auto fetch = [this, groupId = *group.value()]() -> QCoro::Task<MqttSettings> {
        co_return co_await m_services.mqttSettings->getMqttSettings(groupId);
    };
    const Result<MqttSettings> settings = co_await executeSafeAsync<MqttSettings>(std::move(fetch));
    if (!settings.isSuccess()) {
        failed(settings.exception());
        co_return;
    }
    // Discovery outlives this view model. A view model disposed while the fetches ran leaves
    // discovery's settings as they were.
    if (!isDisposed())
        m_services.discoverer->setSettings(*settings.value());
}

QCoro::Task<void> HomeViewmodel::refreshUser()
{
    // Its failure is the backend's to report when the user is next needed.
    co_await m_services.users->getUser(true);
}

QCoro::Task<void> HomeViewmodel::loadPairedDeviceName()
{
    // Unlike the other steps, a missing device id of this station ends the coroutine without a log
    // or an error. The name then keeps whatever it held.
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("loadPairedDeviceName failed: ") + group.exceptionText());
        publishError(group.exception());
        co_return;
    }
    const Result<QString> thisDevice = co_await m_services.devices->getDeviceId();
    if (!thisDevice.isSuccess())
        co_return;
    const auto devices = co_await m_services.devices->getDevices(*group.value(), false);
    if (!devices.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("_loadPairedDeviceName failed: ") + devices.exceptionText());
        publishError(devices.exception());
        co_return;
    }
    std::optional<QString> paired;
    // A name is found only in a group of exactly two devices, from the entry whose uuid differs
    // from this station's. For example, with [this station, "Nursery"] the result is "Nursery". If
    // neither uuid matches, the later entry wins. Any other group size clears the name.
    if (devices.value()->size() == 2) {
        for (const DeviceResponse& device : *devices.value()) {
            if (device.uuid != *thisDevice.value())
                paired = device.name;
        }
    }
    setPairedDeviceName(std::move(paired));
}

void HomeViewmodel::onFcmMessage(const FcmMessage& message)
{
    if (isDisposed())
        return;
    // A group change refreshes the user in the background. A subject change calls forgetSubjects
    // on the repository. Any other kind is ignored.
    if (message.kind == FcmMessage::Kind::GroupChanged)
        runWithoutLoading([this]() -> QCoro::Task<void> { co_await refreshUser(); });
    else if (message.kind == FcmMessage::Kind::SubjectChanged)
        m_services.subjects->forgetSubjects();
}

void HomeViewmodel::startMonitoringAsPu()
{
    if (loading() || isDisposed())
        return;
    run([this]() -> QCoro::Task<void> { co_await chooseMonitoring(); });
}

QCoro::Task<void> HomeViewmodel::chooseMonitoring()
{
    // Each failure ends the overlay with setLoading(false) before the error is published.
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("startMonitoringAsPu failed: ") + group.exceptionText());
        setLoading(false);
        publishError(group.exception());
        co_return;
    }
    const auto subjects = co_await m_services.subjects->getSubjects(*group.value(), false);
    if (!subjects.isSuccess()) {
        setLoading(false);
        publishError(subjects.exception());
        co_return;
    }
    // Zero subjects and more than one both open the subject selection. Only a single subject goes
    // on to choose a unit.
    if (subjects.value()->size() != 1) {
        fire(HomeEvent::selectSubjects());
        co_return;
    }
    const ApiSubject& subject = subjects.value()->constFirst();
    // If discovery already holds a slave device for the subject, monitoring starts at once without
    // fetching devices.
    if (m_services.discoverer->getSlaveDevice(subject.uuid)) {
        fire(HomeEvent::startMonitoringSingle(subject));
        co_return;
    }
    const auto devices = co_await m_services.devices->getDevices(*group.value(), false);
    if (!devices.isSuccess()) {
        setLoading(false);
        publishError(devices.exception());
        co_return;
    }
    QList<DeviceResponse> online;
    // A device counts as online when discovery knows its uuid.
    for (const DeviceResponse& device : *devices.value()) {
        if (m_services.discoverer->getDevice(device.uuid))
            online.append(device);
    }
    // For example, 3 devices with 2 online lead to SelectDevice with those 2. No device online, or
    // an account with a single device, leads straight to single monitoring.
    if (online.isEmpty() || devices.value()->size() == 1)
        fire(HomeEvent::startMonitoringSingle(subject));
    else
        fire(HomeEvent::selectDevice(subject, std::move(online)));
}

void HomeViewmodel::startMonitoringSubjects(const QStringList& subjectIds)
{
    run([this, subjectIds]() -> QCoro::Task<void> { co_await monitorSubjects(subjectIds); });
}

QCoro::Task<void> HomeViewmodel::monitorSubjects(QStringList subjectIds)
{
    const Result<QString> group = co_await m_services.users->getGroupId();
    if (!group.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("startMonitoringSubjects failed: ") + group.exceptionText());
        publishError(group.exception());
        co_return;
    }
    const auto fetched = co_await m_services.subjects->getSubjects(*group.value(), false);
    if (!fetched.isSuccess()) {
        Logger::error(LogType::flow, QStringLiteral("Unable to get subjects: ") + fetched.exceptionText());
        publishError(fetched.exception());
        co_return;
    }
    QList<ApiSubject> chosen;
    // The chosen list follows the order of subjectIds. An id given twice is added twice.
    for (const QString& id : std::as_const(subjectIds)) {
        const auto found = std::find_if(fetched.value()->cbegin(), fetched.value()->cend(),
            [&](const ApiSubject& subject) { return subject.uuid == id; });
        // Deleted on another device while the selection was open.
        if (found == fetched.value()->cend())
            Logger::warning(LogType::flow,
                QStringLiteral("startMonitoringSubjects: no subject ") + id + QStringLiteral(" in the account"));
        else
            chosen.append(*found);
    }
    if (chosen.isEmpty()) {
        const auto error
            = std::make_shared<AppException>(QStringLiteral("None of the chosen subjects is in the account"));
        Logger::error(LogType::flow, QStringLiteral("startMonitoringSubjects failed: ") + error->text());
        publishError(error);
        co_return;
    }
    // One subject found opens single monitoring even when several ids were given.
    fire(chosen.size() == 1 ? HomeEvent::startMonitoringSingle(chosen.constFirst())
                            : HomeEvent::startMonitoringMulti(std::move(chosen)));
}

void HomeViewmodel::callMonitorOnDevice(const QString& deviceId, const QString& subjectId)
{
    // The discoverer takes the subject first and the device second, the reverse of this method's
    // parameters.
    m_services.discoverer->callToMonitor(subjectId, deviceId);
}

void HomeViewmodel::logout()
{
    if (isDisposed())
        return;
    run([this]() -> QCoro::Task<void> { co_await signOut(); });
}

QCoro::Task<void> HomeViewmodel::signOut()
{
    // A failed logout is only logged. The local clean-up still runs after it.
    const Result<void> left = co_await m_services.logout->execute();
    if (!left.isSuccess())
        Logger::error(LogType::flow, QStringLiteral("Logout failed: ") + left.exceptionText());
    const Result<void> cleaned = co_await m_services.cleanData->execute();
    if (!cleaned.isSuccess())
        Logger::error(LogType::flow, QStringLiteral("Clean data failed: ") + cleaned.exceptionText());
    // The overlay ends and the signed-in state is cleared before the Logout event, whatever the
    // two results were.
    setLoading(false);
    m_services.signInState->setIsLoggedIn(false);
    fire(HomeEvent::logout());
}

void HomeViewmodel::fire(const HomeEvent& event)
{
    // Events after dispose are dropped without a log line.
    if (isDisposed())
        return;
    Logger::debug(LogType::flow, event.description());
    Q_EMIT homeEvent(event);
}

void HomeViewmodel::setPairedDeviceName(std::optional<QString> name)
{
    // The signal is emitted only when the optional actually changes, including a change between
    // empty and set.
    if (isDisposed() || name == m_pairedDeviceName)
        return;
    m_pairedDeviceName = std::move(name);
    Q_EMIT pairedDeviceNameChanged();
}
