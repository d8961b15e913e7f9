/*
 * Registers this installation with the backend and manages the account's devices over HTTP.
 * getDeviceId reads the stored id; when none is stored, it describes the computer through
 * getDeviceInfo, registers it and stores the uuid from the answer. Overlapping callers share that
 * one attempt through a future. The device list is cached in memory until forgetDevices or a
 * forced reload. Each call runs inside executeSafeAsync, so a throw inside the block comes back as
 * a failed Result.
 */
#include "backend/repository/DeviceRepositoryImpl.h"

#include "backend/http/AuthHeaders.h"
#include "backend/http/Endpoints.h"
#include "backend/http/PerformRequest.h"
#include "backend/model/device/DevicesResponse.h"
#include "backend/model/device/RegisterDeviceRequest.h"
#include "backend/model/device/UpdateDeviceRequest.h"
#include "backend/storage/DetachedPreferenceWrites.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ExecuteSafeAsync.h"
#include "core/ServiceRegistry.h"

#include <QCoroFuture>
#include <QFile>
#include <QPromise>
#include <QSysInfo>

#include <utility>

namespace {

// Firmware fills the product name with placeholders where the maker left it empty.
bool isPlaceholderModel(const QString& model)
{
    static const QStringList placeholders { QStringLiteral("To Be Filled By O.E.M."),
        QStringLiteral("System Product Name"), QStringLiteral("Default string"), QStringLiteral("None") };
    // An empty name also counts as a placeholder, so a missing or unreadable model file ends up
    // with the generic type too. The list is matched without regard to case.
    return model.isEmpty() || placeholders.contains(model, Qt::CaseInsensitive);
}

} // namespace

DeviceRepositoryImpl::DeviceRepositoryImpl(
    std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences, QString modelFile)
    : m_client(std::move(client))
    , m_preferences(std::move(preferences))
    , m_modelFile(std::move(modelFile))
{ }

QCoro::Task<Result<QString>> DeviceRepositoryImpl::getDeviceId()
{
    // Another call is already reading or registering, so this one waits for that result rather
    // than starting a second registration.
    if (m_pendingId) {
        // Copied before awaiting, because the running call resets m_pendingId when it finishes.
        const QFuture<Result<QString>> pending = *m_pendingId;
        co_return co_await pending;
    }
    auto promise = std::make_shared<QPromise<Result<QString>>>();
    promise->start();
    m_pendingId = promise->future();
    const Result<QString> result = co_await readOrRegisterDeviceId();
    // Reset before the result is published, so a call made after this one finishes starts afresh
    // and rereads the stored id.
    m_pendingId.reset();
    promise->addResult(result);
    promise->finish();
    co_return result;
}

QCoro::Task<Result<QString>> DeviceRepositoryImpl::readOrRegisterDeviceId()
{
    auto block = [this]() -> QCoro::Task<QString> {
        QString deviceId = (co_await m_preferences->getString(PreferenceKeys::deviceId)).value_or(QString());
        // Nothing is stored, or only an empty text, so register now; a failed registration throws
        // and leaves the preference unset.
        if (deviceId.isEmpty()) {
            const DeviceResponse device = (co_await registerDevice()).valueOrThrow();
            deviceId = device.uuid;
            // The write is not awaited; the id is returned and used at once.
            DetachedPreferenceWrites::setString(m_preferences, PreferenceKeys::deviceId, deviceId);
        }
        // The device-id header of every later request carries it.
        ServiceRegistry::instance().setDeviceId(deviceId);
        co_return deviceId;
    };
    co_return co_await executeSafeAsync<QString>(std::move(block));
}

QCoro::Task<Result<DeviceResponse>> DeviceRepositoryImpl::registerDevice()
{
    auto block = [this]() -> QCoro::Task<DeviceResponse> {
        const DeviceInfo info = (co_await getDeviceInfo()).valueOrThrow();
        RegisterDeviceRequest body;
        body.deviceType = info.type;
        body.name = info.name;
        ApiRequest request;
        request.request = Endpoints::registerDevice;
        request.body = body.toJson();
        request.options = withXApiKey();
        co_return co_await performRequest<DeviceResponse>(*m_client, std::move(request), &DeviceResponse::fromMap);
    };
    co_return co_await executeSafeAsync<DeviceResponse>(std::move(block));
}

QCoro::Task<Result<DeviceInfo>> DeviceRepositoryImpl::getDeviceInfo()
{
    DeviceInfo info;
    info.name = QSysInfo::machineHostName();
    if (info.name.isEmpty())
        info.name = QStringLiteral("Linux computer");
    QFile model(m_modelFile);
    if (model.open(QIODevice::ReadOnly))
        info.type = QString::fromUtf8(model.readAll()).trimmed();
    if (isPlaceholderModel(info.type))
        info.type = QStringLiteral("Linux computer");
    // Never fails, because each missing piece has a fallback.
    co_return Result<DeviceInfo>::success(info);
}

QCoro::Task<Result<QList<DeviceResponse>>> DeviceRepositoryImpl::getDevices(QString groupId, bool forceReload)
{
    auto block = [this, groupId = std::move(groupId), forceReload]() -> QCoro::Task<QList<DeviceResponse>> {
        if (!forceReload && m_devices)
            // Through a const view: QCoro's co_return moves from a non-const lvalue, which would empty
            // the cache.
            co_return std::as_const(*m_devices);
        ApiRequest request;
        request.request = Endpoints::getDevices;
        request.pathParameters = QMap<QString, QString> { { QStringLiteral("groupId"), groupId } };
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        const DevicesResponse answer
            = co_await performRequest<DevicesResponse>(*m_client, std::move(request), &DevicesResponse::fromMap);
        // The cache is replaced only after a successful request; a failed one throws before this
        // line and leaves the old list in place.
        m_devices = answer.devices;
        co_return answer.devices;
    };
    co_return co_await executeSafeAsync<QList<DeviceResponse>>(std::move(block));
}

QCoro::Task<Result<void>> DeviceRepositoryImpl::renameDevice(QString deviceId, QString name)
{
    UpdateDeviceRequest body;
    body.name = std::move(name);
    // The body is serialized before the block, which then needs only the id and the JSON text.
    auto block = [this, deviceId = std::move(deviceId), json = body.toJson()]() -> QCoro::Task<void> {
        ApiRequest request;
        request.request = Endpoints::renameDevice;
        request.body = json;
        request.pathParameters = QMap<QString, QString> { { QStringLiteral("deviceId"), deviceId } };
        request.options = co_await withAuthorizationHeaders(*m_preferences);
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

QCoro::Task<Result<void>> DeviceRepositoryImpl::deleteDevice(QString deviceId, QString groupId)
{
    // Built outside the block, since this request needs only the API key and not the awaited user
    // headers.
    ApiRequest request;
    request.request = Endpoints::deleteDevice;
    request.pathParameters = QMap<QString, QString> {
        { QStringLiteral("deviceId"), deviceId },
        { QStringLiteral("groupId"), groupId },
    };
    request.options = withXApiKey();
    auto block = [this, request = std::move(request)]() mutable -> QCoro::Task<void> {
        co_await performRequest(*m_client, std::move(request));
    };
    co_return co_await executeSafeAsync<void>(std::move(block));
}

void DeviceRepositoryImpl::cleanDeviceId()
{
    DetachedPreferenceWrites::remove(m_preferences, PreferenceKeys::deviceId);
}
