/*
 * Runs one end-to-end scenario against the development backend and broker that AccountStack
 * starts. It creates an account, signs the station in, adds a subject and issues a pairing code.
 * It then launches a camera unit process with that code. It checks that discovery sees the unit,
 * that the device and subject use cases merge backend records with discovery state, and that
 * stopping the unit clears the subject's watching state. The steps depend on each other in order:
 * the group id comes from the sign-in result, and the pairing code, the subject and the broker
 * settings all need it.
 */
#include "AccountStack.h"
#include "CameraUnitProcess.h"
#include "HttpFixture.h"

#include "backend/push/PushChannel.h"
#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/MqttSettingsRepositoryImpl.h"
#include "backend/repository/ServerSettingsRepositoryImpl.h"
#include "backend/repository/SubjectsRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "discovery/DeviceDiscoveryRepositoryImpl.h"
#include "discovery/usecase/GetDevicesWithStateUseCase.h"
#include "discovery/usecase/GetSubjectsWithStateUseCase.h"
#include "messaging/MqttProviderImpl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Upper bound for every QTRY wait on discovery, which depends on the unit process starting and its
// presence reaching the station through the broker.
constexpr int kWaitMs = 20000;
const QString kPassword = QStringLiteral("Secret-pass-1");
} // namespace

// A camera unit that joins the account at the development backend with a pairing code, as a phone
// would, and the station's lists that combine the backend's records with discovery: the broker the
// station talks to is the one the backend's server settings name.
class DiscoveryAccountTest : public QObject {
    Q_OBJECT
private:
    // Owns the backend and broker for the whole test case. It is started in initTestCase and
    // stopped in cleanupTestCase, so both test steps and helpers assume it is running.
    AccountStack m_stack;

    DevBackendProcess* backend() const { return &m_stack.backend(); }
    // Each call builds a fresh control client from the stack; no client state is kept between
    // requests.
    TestHttpClient control() const { return m_stack.control(); }
    QJsonObject post(const QUrl& url, const QJsonObject& body, const TestHttpClient::Headers& headers = {}) const
    {
        // Serialises the body, posts it and parses the reply. QJsonDocument::object() returns an
        // empty object for a non-object reply, so a caller reading "uuid" or "code" then gets an
        // empty string. The pairing code is checked for that below.
        return control().post(url, QJsonDocument(body).toJson(), headers).json().object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One authority for the backend and the broker: the station trusts one extra CA. The
        // broker the station talks to is the one the backend's server settings name.
        QString error;
        // start reports its reason through error, so a failed start names what went wrong instead
        // of only failing.
        QVERIFY2(m_stack.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { QVERIFY(m_stack.stop()); }

    void aPairedUnitIsOnlineInTheAccountsLists()
    {
        // Runs before the HttpFixture and repositories below are built, so whatever it exports is
        // already in place when they start.
        m_stack.exportStationEnvironment();
        HttpFixture http(backend()->baseUrl().toString());
        auto storage = std::make_shared<StorageRepositoryImpl>(http.store);
        auto users = std::make_shared<UserRepositoryImpl>(
            http.client, storage, http.store, std::make_shared<PushChannel>());
        // All repositories are built on the same HttpFixture client and store, so what the sign-in
        // writes into that store is shared by the later calls.
        auto devices = std::make_shared<DeviceRepositoryImpl>(http.client, http.store);
        auto subjects = std::make_shared<SubjectsRepositoryImpl>(http.client, http.store, storage);
        auto serverSettings = std::make_shared<ServerSettingsRepositoryImpl>(http.client, http.store);

        // The parent's account, the station signed in, one child.
        const QString email = QStringLiteral("parent@example.org");
        // Creates the account through the backend's control endpoint; the reply is not read, and
        // the sign-in below is what proves the account exists.
        post(backend()->controlUrl(QStringLiteral("accounts")),
            { { QStringLiteral("email"), email }, { QStringLiteral("password"), kPassword } });
        // The station's own device id. It signs in with it, the pairing code is issued for it, and
        // it is expected first in the combined device list.
        const QString stationId = *QCoro::waitFor(devices->getDeviceId()).value();
        const auto signedIn = QCoro::waitFor(users->login(stationId, email, kPassword));
        QVERIFY2(signedIn.isSuccess(), qPrintable(signedIn.exceptionText()));
        const QString groupId = signedIn.value()->groupUUID;
        // The subject is created directly in the signed-in group, and its uuid is passed to the
        // unit so the unit watches it.
        const QString subjectId = post(backend()->controlUrl(QStringLiteral("subjects")),
            { { QStringLiteral("groupUUID"), groupId }, { QStringLiteral("name"), QStringLiteral("Ada") } })
                                      .value(QStringLiteral("uuid"))
                                      .toString();
        // The pairing code is issued through the public API under the backend's API key, for the
        // station's device and group. An empty code means the call failed.
        const QString code = post(backend()->apiUrl(QStringLiteral("pairing_codes/generate")),
            { { QStringLiteral("deviceUUID"), stationId }, { QStringLiteral("groupUUID"), groupId } },
            TestHttpClient::apiKey(backend()->apiKey()))
                                 .value(QStringLiteral("code"))
                                 .toString();
        QVERIFY(!code.isEmpty());

        // The phone registers, consumes the code and comes online for the child.
        CameraUnitProcess unit(m_stack.unitArguments(QStringLiteral("Nursery phone"))
            + QStringList { QStringLiteral("--pairing-code"), code, QStringLiteral("--subject"), subjectId });
        // waitForEvent returning true guarantees that the find_if below finds a "registered" event
        // rather than end().
        QVERIFY(unit.waitForEvent("registered"));
        const auto registered
            = std::find_if(unit.events().begin(), unit.events().end(), CameraUnitProcess::named("registered"));
        const QString unitId = QString::fromStdString(registered->at("deviceId").get<std::string>());
        // The unit's reported group equals the station's, so consuming the pairing code put the
        // unit into this account.
        QCOMPARE(QString::fromStdString(registered->at("groupId").get<std::string>()), groupId);

        auto provider = std::make_shared<MqttProviderImpl>();
        // The factory captures one provider, so every call returns the same MQTT connection
        // object.
        auto discoverer = std::make_shared<DeviceDiscovererImpl>([provider] { return provider; });
        MqttSettingsRepositoryImpl mqttSettings(devices, serverSettings);
        // The broker settings are resolved for the group from the device and server-settings
        // repositories; discovery cannot see the unit before this call.
        discoverer->setSettings(QCoro::waitFor(mqttSettings.getMqttSettings(groupId)));
        // Polls until the unit's presence has arrived through the broker.
        QTRY_VERIFY_WITH_TIMEOUT(discoverer->getDevice(unitId).has_value(), kWaitMs);

        GetDevicesWithStateUseCase devicesWithState(users, devices, discoverer);
        const auto online = QCoro::waitFor(devicesWithState.execute(true));
        QVERIFY2(online.isSuccess(), qPrintable(online.exceptionText()));
        // Exactly two devices: the station itself at index 0, marked isMyDevice, and the paired
        // phone at index 1, which is active because discovery sees it.
        QCOMPARE(online.value()->size(), 2);
        QCOMPARE(online.value()->at(0).deviceId, stationId);
        QVERIFY(online.value()->at(0).isMyDevice);
        const DeviceWithState phone = online.value()->at(1);
        QCOMPARE(phone.deviceId, unitId);
        QCOMPARE(phone.deviceName, QStringLiteral("Nursery phone"));
        QVERIFY(phone.active);

        // The backend keeps the capabilities the unit registered with.
        const auto records = QCoro::waitFor(devices->getDevices(groupId, false));
        const auto record = std::find_if(records.value()->begin(), records.value()->end(),
            [&](const DeviceResponse& device) { return device.uuid == unitId; });
        QVERIFY(record != records.value()->end());
        const Capabilities capabilities = record->capabilitiesObject();
        // These expected values are what the unit process registered with: two cameras, the first
        // back-facing, and motion detection.
        QCOMPARE(capabilities.cameras.size(), 2);
        QCOMPARE(capabilities.cameras.first().orientation, QStringLiteral("back"));
        QVERIFY(capabilities.isMotionDetectionSupported);

        GetSubjectsWithStateUseCase subjectsWithState(
            users, subjects, std::make_shared<DeviceDiscoveryRepositoryImpl>(discoverer));
        const auto watched = QCoro::waitFor(subjectsWithState.execute(true));
        QVERIFY2(watched.isSuccess(), qPrintable(watched.exceptionText()));
        QCOMPARE(watched.value()->size(), 1);
        QVERIFY(watched.value()->first().active);
        // The one subject is active and names the phone as the unit watching it.
        QCOMPARE(watched.value()->first().slaveDeviceName, std::optional<QString>(QStringLiteral("Nursery phone")));

        // The phone leaves: the child is no longer watched.
        QVERIFY(unit.stop());
        // After the process stops, polls until discovery drops the unit; only then can the subject
        // list show the change.
        QTRY_VERIFY_WITH_TIMEOUT(!discoverer->getDevice(unitId), kWaitMs);
        const auto left = QCoro::waitFor(subjectsWithState.execute(false));
        // The subject is still listed but inactive and has no watching unit's name.
        QVERIFY(!left.value()->first().active);
        QVERIFY(!left.value()->first().slaveDeviceName);
    }
};

// Runs the tests under a non-GUI application object; nothing here needs widgets.
QTEST_GUILESS_MAIN(DiscoveryAccountTest)
#include "DiscoveryAccountTest.moc"
