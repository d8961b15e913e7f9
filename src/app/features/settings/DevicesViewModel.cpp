/*
 * Keeps the devices page's list and acts on it through the Services bundle, which the
 * parameterless constructor fills from the service registry. start loads once and subscribes to
 * discovery updates and push messages. Every load ends in fetchDevices, which runs the use case,
 * stores the list and emits devicesChanged. Renaming and removing go to the device repository and,
 * on success, fetch the list again fresh from the backend without the loader.
 */
#include "features/settings/DevicesViewModel.h"

#include "backend/model/device/DevicePlatform.h"
#include "backend/push/NotificationsService.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscoverer.h"
#include "discovery/usecase/GetDevicesWithStateUseCase.h"
#include "logging/Logger.h"

DevicesViewModel::Services DevicesViewModel::Services::fromRegistry()
{
    auto& registry = ServiceRegistry::instance();
    return { registry.getShared<GetDevicesWithStateUseCase>(), registry.getShared<UserRepository>(),
        registry.getShared<DeviceRepository>(), registry.getShared<NotificationsService>(),
        registry.getShared<DeviceDiscoverer>() };
}

DevicesViewModel::DevicesViewModel(QObject* parent)
    : DevicesViewModel(Services::fromRegistry(), parent)
{ }

DevicesViewModel::DevicesViewModel(Services services, QObject* parent)
    : BaseViewModel(parent)
    , m_services(std::move(services))
{ }

// Platforms without a picture of their own (android, watchos, tvos and unknown) break out of the
// switch and get the android picture below it.
QString DevicesViewModel::iconFor(const QString& platform)
{
    switch (devicePlatformFromName(platform)) {
    case DevicePlatform::ios:
        return QStringLiteral("assets/images/ic_device_apple.svg");
    case DevicePlatform::macos:
        return QStringLiteral("assets/images/ic_device_mac.svg");
    case DevicePlatform::windows:
        return QStringLiteral("assets/images/ic_device_windows.svg");
    case DevicePlatform::web:
        return QStringLiteral("assets/images/ic_device_web.svg");
    case DevicePlatform::linux:
        return QStringLiteral("assets/images/ic_device_linux.svg");
    case DevicePlatform::android:
    case DevicePlatform::watchos:
    case DevicePlatform::tvos:
    case DevicePlatform::unknown:
        break;
    }
    return QStringLiteral("assets/images/ic_device_android.svg");
}

void DevicesViewModel::start()
{
    // m_started keeps a second start from loading again and subscribing a second time, which would
    // make each update reload twice.
    if (m_started || isDisposed())
        return;
    m_started = true;
    loadDevices(false);
    // Discovery updates reload quietly, with no refresh from the backend and no loader.
    listen(m_services.discoverer.get(), &DeviceDiscoverer::updates, this, [this]() { reload(false, false); });
    listen(m_services.notifications.get(), &NotificationsService::fcmMessage, this,
        [this](const FcmMessage& message) { onFcmMessage(message); });
}

void DevicesViewModel::onFcmMessage(const FcmMessage& message)
{
    // Only group changes matter, and they reload fresh from the backend with the loader. Other
    // kinds of message are ignored.
    if (message.kind == FcmMessage::Kind::GroupChanged)
        loadDevices(true);
}

void DevicesViewModel::loadDevices(bool refresh)
{
    // The public load always shows the loader. Quiet reloads call reload directly.
    reload(refresh, true);
}

void DevicesViewModel::reload(bool refresh, bool showLoader)
{
    if (isDisposed())
        return;
    // A device coming or going only changes a mark: no overlay for it.
    runWithoutLoading(
        [this, refresh, showLoader]() -> QCoro::Task<void> { co_await fetchDevices(refresh, showLoader); });
}

QCoro::Task<void> DevicesViewModel::fetchDevices(bool refresh, bool showLoader)
{
    // The loader is set here, inside the fetch, because reload runs the task without loading.
    if (showLoader)
        setLoading(true);
    const Result<QList<DeviceWithState>> devices = co_await m_services.devicesWithState->execute(refresh);
    if (devices.isSuccess()) {
        // The list is kept only while the view model lives, so a result that arrives after
        // disposal is dropped. A failure is logged and published in either case.
        if (!isDisposed()) {
            m_devices = *devices.value();
            Q_EMIT devicesChanged();
        }
    } else {
        Logger::error(LogType::error, QStringLiteral("Unable to load devices: ") + devices.exceptionText());
        publishError(devices.exception());
    }
    if (showLoader)
        setLoading(false);
    // A fresh list from the backend: every online device is asked to answer again.
    if (refresh && !isDisposed())
        m_services.discoverer->updateInfo();
}

void DevicesViewModel::renameDevice(const QString& deviceId, const QString& name)
{
    // Example: "  Kitchen  " becomes "Kitchen", while "   " becomes empty and nothing is sent.
    const QString trimmed = name.trimmed();
    if (isDisposed() || trimmed.isEmpty())
        return;
    // Uses run rather than runWithoutLoading. A failed rename is published and leaves the list as
    // it was. A success refetches the list fresh without a loader of its own.
    run([this, deviceId, trimmed]() -> QCoro::Task<void> {
        const Result<void> renamed = co_await m_services.devices->renameDevice(deviceId, trimmed);
        if (!renamed.isSuccess()) {
            Logger::error(LogType::error, QStringLiteral("Unable to rename device: ") + renamed.exceptionText());
            publishError(renamed.exception());
            co_return;
        }
        co_await fetchDevices(true, false);
    });
}

void DevicesViewModel::deleteDevice(const QString& deviceId)
{
    if (isDisposed())
        return;
    runWithoutLoading([this, deviceId]() -> QCoro::Task<void> {
        const Result<QString> own = co_await m_services.devices->getDeviceId();
        // The removal ends before anything is sent if the lookup of this installation's id fails
        // or the id names this installation. Both cases are only logged, not published.
        if (!own.isSuccess() || *own.value() == deviceId) {
            Logger::error(LogType::error,
                QStringLiteral("Unable to deleteDevice: ")
                    + (own.isSuccess() ? QStringLiteral("this installation is not removed here")
                                       : own.exceptionText()));
            co_return;
        }
        // The removal needs the account's group id as well as the device id.
        const Result<QString> group = co_await m_services.users->getGroupId();
        if (!group.isSuccess()) {
            Logger::error(LogType::error, QStringLiteral("Unable to deleteDevice: ") + group.exceptionText());
            co_return;
        }
        // The loader covers only the removal call and the refetch after it, not the two lookups.
        // It is cleared on success and on failure alike.
        setLoading(true);
        const Result<void> deleted = co_await m_services.devices->deleteDevice(deviceId, *group.value());
        if (deleted.isSuccess())
            co_await fetchDevices(true, false);
        else
            publishError(deleted.exception());
        setLoading(false);
    });
}

QVariantList DevicesViewModel::devicesValue() const
{
    QVariantList list;
    // Before the first load the result is an empty list, the same as for a loaded list with no
    // devices. hasDevices tells the two apart.
    if (!m_devices)
        return list;
    for (const DeviceWithState& device : *m_devices) {
        // icon is derived from the platform through iconFor. The other keys copy the device's
        // fields.
        list.append(QVariantMap { { QStringLiteral("deviceId"), device.deviceId },
            { QStringLiteral("deviceName"), device.deviceName }, { QStringLiteral("deviceType"), device.deviceType },
            { QStringLiteral("platform"), device.platform }, { QStringLiteral("icon"), iconFor(device.platform) },
            { QStringLiteral("active"), device.active }, { QStringLiteral("isMyDevice"), device.isMyDevice } });
    }
    return list;
}
