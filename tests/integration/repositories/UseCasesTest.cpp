/*
 * Checks that GetDevicesWithStateUseCase merges a stubbed device list, a fake discovery and a user
 * kept in a real file-backed store. It also checks UserResponse::hasEmail against placeholder
 * addresses. The device test stores a user with a group id first, then builds the repositories on
 * that store and runs the use case to completion. It checks the order, ownership, online state and
 * platform fallback of the result. init and cleanup both reset the service registry, so no test
 * sees another's registrations.
 */
#include "FakeDiscovery.h"

#include "backend/push/PushChannel.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "discovery/usecase/GetDevicesWithStateUseCase.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The account's devices as the backend would list them, without a network.
class ListedDevices : public DeviceRepository {
public:
    // The id getDeviceId reports; the test expects the listed entry with this id to come back
    // marked as this installation.
    QString ownId;
    // Returned unchanged by getDevices, whatever arguments are passed.
    QList<DeviceResponse> listed;

    QCoro::Task<Result<QString>> getDeviceId() override { co_return Result<QString>::success(ownId); }
    QCoro::Task<Result<DeviceResponse>> registerDevice() override
    {
        // Registration is not offered here: every call yields a failed result.
        co_return Result<DeviceResponse>::failure(std::make_shared<AppException>(QStringLiteral("not here")));
    }
    QCoro::Task<Result<DeviceInfo>> getDeviceInfo() override { co_return Result<DeviceInfo>::success(DeviceInfo {}); }
    DevicePlatform getDevicePlatform() const override { return DevicePlatform::linux; }
    QCoro::Task<Result<QList<DeviceResponse>>> getDevices(QString, bool) override
    {
        co_return Result<QList<DeviceResponse>>::success(listed);
    }
    QCoro::Task<Result<void>> renameDevice(QString, QString) override { co_return Result<void>::success(); }
    QCoro::Task<Result<void>> deleteDevice(QString, QString) override { co_return Result<void>::success(); }
    void cleanDeviceId() override { }
    void forgetDevices() override { }
};

// Builds a listed device named "Device <id>"; without a platform, platformResponseDTO stays unset,
// the case the "unknown" fallback is checked with.
DeviceResponse device(const QString& id, const std::optional<QString>& platform)
{
    DeviceResponse response;
    response.uuid = id;
    response.name = QStringLiteral("Device ") + id;
    response.deviceType = QStringLiteral("Phone");
    if (platform)
        response.platformResponseDTO = PlatformResponseDto { *platform, QStringLiteral("key") };
    return response;
}

} // namespace

class UseCasesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The registry is cleared before the variant is set, so each test starts from an empty
        // registry.
        ServiceRegistry::instance().reset();
        initVariant(BuildVariant::development());
    }
    void cleanup() { ServiceRegistry::instance().reset(); }

    // This installation first, the others by id; online state from discovery; a device the backend
    // lists without its platform shows as "unknown" instead of failing the list.
    void devicesWithState()
    {
        QTemporaryDir dir;
        auto store = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))));
        auto storage = std::make_shared<StorageRepositoryImpl>(store);
        UserResponse user;
        user.groupUUID = QStringLiteral("group-1");
        // The storage must accept the user before UserRepositoryImpl is built on the same store;
        // the test stops here otherwise.
        QVERIFY(QCoro::waitFor(storage->putUser(user)).isSuccess());
        auto users
            = std::make_shared<UserRepositoryImpl>(nullptr, storage, store, std::make_shared<PushChannel>());

        auto devices = std::make_shared<ListedDevices>();
        devices->ownId = QStringLiteral("m-station");
        devices->listed = { device(QStringLiteral("c-unit"), QStringLiteral("android")),
            device(QStringLiteral("m-station"), QStringLiteral("linux")),
            device(QStringLiteral("a-old"), std::nullopt) };
        auto discovery = std::make_shared<FakeDiscovery>();
        // Only c-unit is online, so m-station and a-old are expected inactive.
        discovery->online.append(DiscoveryDevice {
            QStringLiteral("c-unit"), DeviceRole::slave, {}, QStringLiteral("Unit"), false, std::nullopt, true });

        GetDevicesWithStateUseCase useCase(users, devices, discovery);
        // waitFor drives the coroutine to completion on this thread before the result is checked.
        const auto result = QCoro::waitFor(useCase.execute(false));
        QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));
        const QList<DeviceWithState> list = *result.value();
        QCOMPARE(list.size(), 3);
        // The own device comes first although it is listed second; the rest follow by id, so a-old
        // comes before c-unit.
        QCOMPARE(list[0].deviceId, QStringLiteral("m-station"));
        QVERIFY(list[0].isMyDevice && !list[0].active);
        QCOMPARE(list[1].deviceId, QStringLiteral("a-old"));
        QCOMPARE(list[1].platform, QStringLiteral("unknown"));
        QCOMPARE(list[2].deviceId, QStringLiteral("c-unit"));
        QVERIFY(list[2].active && !list[2].isMyDevice);
        QCOMPARE(list[2].platform, QStringLiteral("android"));
    }

    // Only the real address counts as an email; both .invalid placeholder domains report none.
    void placeholderAddressesHaveNoEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("hasEmail");
        QTest::newRow("real") << "parent@example.org" << true;
        QTest::newRow("anonymous") << "x1@anonymous.wimsy-lite.invalid" << false;
        QTest::newRow("trial") << "x1@trial.wimsy-lite.invalid" << false;
    }
    void placeholderAddressesHaveNoEmail()
    {
        QFETCH(QString, email);
        QFETCH(bool, hasEmail);
        UserResponse user;
        user.email = email;
        QCOMPARE(user.hasEmail(), hasEmail);
    }
};

// The GUI-less main is enough, as nothing here needs a window.
QTEST_GUILESS_MAIN(UseCasesTest)
#include "UseCasesTest.moc"
