/*
 * Tests HomeViewmodel against recording fakes that all share one CallLog: the fakes record the
 * steps they perform in its steps list and fail the steps named in its failing list, so each test
 * sets up data and failures, then checks call order, emitted homeEvent and error signals, and
 * captured log messages. init rebuilds every fake and resets the service registry before each
 * test. services() wires the fakes, together with real CleanDataUseCase, LogoutUseCase and
 * NotificationsService objects, into the view model. The view model's work runs asynchronously, so
 * tests wait with settle or qWait before asserting.
 */
#include "FakeRepositories.h"
#include "LogCapture.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/ServerSettingsRepository.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/ServiceRegistry.h"
#include "discovery/usecase/LogoutUseCase.h"
#include "features/home/HomeViewmodel.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The server settings as the backend gives them; "getServerSettings" fails when listed as failing.
class FakeServerSettingsRepository : public ServerSettingsRepository {
public:
    // Keeps only a reference to the shared log, so the log must outlive this fake; the test's
    // m_calls does, since every view model is destroyed within its test.
    explicit FakeServerSettingsRepository(CallLog& log)
        : m_log(log)
    { }
    QCoro::Task<Result<std::shared_ptr<const ServerSettingsResponse>>> getSettings() override
    {
        // When take reports false for the step, the call resolves to the offline failure;
        // loadFailures expects that to be logged as a NoInternetException.
        if (!m_log.take(QStringLiteral("getServerSettings")))
            co_return Result<std::shared_ptr<const ServerSettingsResponse>>::failure(CallLog::offline());
        // The content of the response is never checked, so a default-constructed one is enough for
        // the load to move on to the broker settings.
        co_return Result<std::shared_ptr<const ServerSettingsResponse>>::success(
            std::make_shared<const ServerSettingsResponse>());
    }

private:
    CallLog& m_log;
};

// Answers the group id a moment later, as the backend would: the work of a tap is still going on
// when the tap returns.
class SlowUserRepository : public FakeUserRepository {
public:
    using FakeUserRepository::FakeUserRepository;
    QCoro::Task<Result<QString>> getGroupId() override
    {
        // The sleep suspends the coroutine and returns to the event loop, so a second
        // startMonitoringAsPu, as in doubleTapFiresOnce, arrives while the first is still waiting
        // for its group id.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Delegating afterwards keeps the base fake's recording and failing of the step unchanged.
        co_return co_await FakeUserRepository::getGroupId();
    }
};

ApiSubject subject(const QString& uuid)
{
    // Only the uuid is compared by the tests; the other two values just fill the record.
    return ApiSubject { uuid, uuid.toUpper(), QStringLiteral("BOY") };
}

DeviceResponse device(const QString& uuid)
{
    DeviceResponse record;
    record.uuid = uuid;
    // A name derived from the uuid lets pairedDeviceName expect "name of unit-a" without a
    // separate table.
    record.name = QStringLiteral("name of ") + uuid;
    return record;
}

// A camera unit discovery sees online, watching these subjects.
DiscoveryDevice unit(const QString& uuid, const QStringList& subjectIds)
{
    DiscoveryDevice online;
    online.deviceId = uuid;
    // Every unit built here has the slave role; only the uuid and the watched subject ids vary
    // between rows.
    online.role = DeviceRole::slave;
    online.subjectIds = subjectIds;
    online.deviceName = uuid;
    return online;
}

QStringList uuids(const QList<ApiSubject>& subjects)
{
    QStringList ids;
    // The order of the input is kept, so the QCOMPARE calls on these lists check order as well as
    // content.
    for (const ApiSubject& each : subjects)
        ids.append(each.uuid);
    return ids;
}

QStringList uuids(const QList<DeviceResponse>& devices)
{
    QStringList ids;
    // Same as the subject overload, for device records; order is kept.
    for (const DeviceResponse& each : devices)
        ids.append(each.uuid);
    return ids;
}

} // namespace

// QTest data columns and QFETCH need the element type registered with the meta-type system, or
// QList<DiscoveryDevice> could not be a column.
Q_DECLARE_METATYPE(DiscoveryDevice)

// The home view model on recording fakes: how the parent-unit tile starts monitoring, the chosen
// subjects, what loading keeps fresh, and signing out.
class HomeViewmodelTest : public QObject {
    Q_OBJECT
private:
    // Recreated in init, so each test sees only the messages logged during that test.
    std::unique_ptr<LogCapture> m_logs;
    // The fakes hold references to this object, so init resets it by assignment in place; the
    // references stay valid across tests.
    CallLog m_calls;
    // The slow variant is used in every test, so every getGroupId call yields to the event loop
    // before answering.
    std::shared_ptr<SlowUserRepository> m_users;
    std::shared_ptr<FakeSubjectsRepository> m_subjects;
    std::shared_ptr<FakeDeviceRepository> m_devices;
    std::shared_ptr<FakeDeviceDiscoverer> m_discoverer;
    std::shared_ptr<FakeMqttSettingsRepository> m_mqttSettings;
    std::shared_ptr<NotificationsService> m_notifications;
    std::shared_ptr<RecordingSignInState> m_signInState;

    // Builds fresh storage, clean-data and logout objects on each call, but they share the member
    // fakes, so all their steps land in m_calls; the brace list must follow the field order of
    // HomeViewmodel::Services.
    HomeViewmodel::Services services()
    {
        auto storage = std::make_shared<FakeStorageRepository>(m_calls);
        auto cleanData = std::make_shared<CleanDataUseCase>(storage, m_subjects, m_devices, m_users, m_signInState);
        auto logout = std::make_shared<LogoutUseCase>(m_devices, m_users,
            std::make_shared<FakeGoogleSignInHelper>(m_calls), m_discoverer, cleanData, m_signInState);
        return { m_users, logout, cleanData, m_subjects, m_devices,
            std::make_shared<FakeServerSettingsRepository>(m_calls), m_mqttSettings, m_discoverer, m_notifications,
            m_signInState };
    }

    // Runs the view model's work until `done` holds (or the wait gives up).
    static bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 2000); }

private Q_SLOTS:
    void init()
    {
        // Resetting here and again in cleanup keeps services registered by one test from reaching
        // the next.
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        m_calls = {};
        m_users = std::make_shared<SlowUserRepository>(m_calls);
        m_subjects = std::make_shared<FakeSubjectsRepository>(m_calls);
        m_devices = std::make_shared<FakeDeviceRepository>(m_calls);
        m_discoverer = std::make_shared<FakeDeviceDiscoverer>(m_calls);
        m_mqttSettings = std::make_shared<FakeMqttSettingsRepository>(m_calls);
        // A default broker configuration is present, so a load only fails at the broker step when
        // the test lists that step as failing.
        m_mqttSettings->settings = MqttSettings {};
        m_notifications = std::make_shared<NotificationsService>();
        m_signInState = std::make_shared<RecordingSignInState>(m_calls);
    }
    void cleanup() { ServiceRegistry::instance().reset(); }

    // Each row gives the group's subjects and devices, the units discovery sees, and the single
    // event the tile must fire with its subject and device uuids.
    void parentUnitTile_data()
    {
        QTest::addColumn<QStringList>("subjectIds");
        QTest::addColumn<QStringList>("deviceIds");
        QTest::addColumn<QList<DiscoveryDevice>>("online");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("eventSubjects");
        QTest::addColumn<QStringList>("eventDevices");

        const QStringList s1 { QStringLiteral("s1") };
        const QStringList three { QStringLiteral("device-1"), QStringLiteral("unit-a"), QStringLiteral("unit-b") };
        // One subject whose unit is online and watching it: monitoring starts at once for that
        // subject, with no device list.
        QTest::newRow("one subject, its unit online")
            << s1 << three << QList<DiscoveryDevice> { unit(QStringLiteral("unit-a"), s1) } << "StartMonitoringSingle"
            << s1 << QStringList {};
        // Even with no unit online, a single subject still starts monitoring directly.
        QTest::newRow("one subject, no unit online, three devices")
            << s1 << three << QList<DiscoveryDevice> {} << "StartMonitoringSingle" << s1 << QStringList {};
        // Neither online unit watches s1, so the user must pick a device; the expected list is
        // unit-a then unit-b although discovery reports unit-b first, and device-1, which is not
        // online, is left out.
        QTest::newRow("one subject, two other devices online")
            << s1 << three
            << QList<DiscoveryDevice> { unit(QStringLiteral("unit-b"), {}),
                   unit(QStringLiteral("unit-a"), { QStringLiteral("s9") }) }
            << "SelectDevice" << s1 << QStringList { QStringLiteral("unit-a"), QStringLiteral("unit-b") };
        // The group's only device is online without watching the subject; monitoring still starts
        // directly.
        QTest::newRow("one subject, the group's only device online")
            << s1 << QStringList { QStringLiteral("unit-a") }
            << QList<DiscoveryDevice> { unit(QStringLiteral("unit-a"), {}) } << "StartMonitoringSingle" << s1
            << QStringList {};
        // With no subjects the user is sent to pick subjects, and the event carries empty lists.
        QTest::newRow("no subjects") << QStringList {} << three << QList<DiscoveryDevice> {} << "SelectSubjects"
                                     << QStringList {} << QStringList {};
        // Two subjects also lead to subject selection, even though a unit is online watching one
        // of them.
        QTest::newRow("several subjects") << QStringList { QStringLiteral("s1"), QStringLiteral("s2") } << three
                                          << QList<DiscoveryDevice> { unit(QStringLiteral("unit-a"), s1) }
                                          << "SelectSubjects" << QStringList {} << QStringList {};
    }
    void parentUnitTile()
    {
        QFETCH(QStringList, subjectIds);
        QFETCH(QStringList, deviceIds);
        QFETCH(QList<DiscoveryDevice>, online);
        QFETCH(QString, event);
        QFETCH(QStringList, eventSubjects);
        QFETCH(QStringList, eventDevices);
        QList<ApiSubject> subjects;
        for (const QString& id : subjectIds)
            subjects.append(subject(id));
        m_subjects->subjects = subjects;
        QList<DeviceResponse> devices;
        for (const QString& id : deviceIds)
            devices.append(device(id));
        m_devices->devices = devices;
        // Set before the view model is built, so the first tap already sees these units.
        m_discoverer->units = online;

        HomeViewmodel home(services());
        QSignalSpy events(&home, &HomeViewmodel::homeEvent);
        // The overlay is up until the event has been fired, so the screen still covers the tile
        // while it reacts.
        bool loadingAtEvent = false;
        // Records loading at the moment the signal fires, which the assertion further down needs
        // because loading is cleared afterwards.
        connect(&home, &HomeViewmodel::homeEvent, this, [&] { loadingAtEvent = home.loading(); });
        home.startMonitoringAsPu();
        // Loading must already be set when the call returns, before any of the asynchronous work
        // finishes.
        QVERIFY(home.loading());
        QVERIFY(settle([&] { return !home.loading(); }));

        QCOMPARE(events.size(), 1);
        // The first argument of the first emission, converted back to a HomeEvent.
        const auto fired = events.at(0).at(0).value<HomeEvent>();
        QCOMPARE(fired.name(), event);
        QCOMPARE(uuids(fired.subjectList), eventSubjects);
        QCOMPARE(uuids(fired.deviceList), eventDevices);
        QVERIFY(loadingAtEvent);
        QVERIFY(!home.latestError());
        // The event's description must appear among the logged messages.
        QVERIFY(m_logs->allMessages().contains(fired.description()));
        // The cached subject list is good enough for a tap.
        QVERIFY(m_calls.steps.contains(QStringLiteral("getSubjects group-1")));
    }

    // A second tap while the first is still deciding must not open a second monitoring screen.
    void doubleTapFiresOnce()
    {
        // One subject watched by an online unit, the case that starts monitoring directly.
        m_subjects->subjects = QList<ApiSubject> { subject(QStringLiteral("s1")) };
        m_discoverer->units = { unit(QStringLiteral("unit-a"), { QStringLiteral("s1") }) };
        HomeViewmodel home(services());
        QSignalSpy events(&home, &HomeViewmodel::homeEvent);

        home.startMonitoringAsPu();
        // The second call lands while the first is suspended in the slow getGroupId.
        home.startMonitoringAsPu();
        QVERIFY(settle([&] { return !home.loading(); }));
        // The extra wait gives a late second event time to appear before counting.
        QTest::qWait(50);

        QCOMPARE(events.size(), 1);
        // A single getGroupId proves the second tap was dropped before any work, not just that its
        // event was suppressed.
        QCOMPARE(m_calls.steps.count(QStringLiteral("getGroupId")), 1);
        // A tap after the first has finished is heard again.
        home.startMonitoringAsPu();
        // After the first tap has finished, the guard is released and a new event is fired.
        QVERIFY(settle([&] { return events.size() == 2; }));
    }

    void parentUnitTileFailures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("logged");
        // A missing group id must be logged with this exact message.
        QTest::newRow("no group id") << "getGroupId"
                                     << "startMonitoringAsPu failed: NoGroupIdFoundException";
        // The empty expectation means the log is not checked for this row, only the signals.
        QTest::newRow("subjects unreachable") << "getSubjects group-1"
                                              << "";
    }
    void parentUnitTileFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, logged);
        // The step named in the row fails for every caller until the list is cleared.
        m_calls.failing << failing;
        m_subjects->subjects = QList<ApiSubject> { subject(QStringLiteral("s1")) };
        // An empty device list; with one subject the tap would start monitoring directly once
        // nothing fails.
        m_devices->devices = QList<DeviceResponse> {};
        HomeViewmodel home(services());
        QSignalSpy events(&home, &HomeViewmodel::homeEvent);
        QSignalSpy errors(&home, &HomeViewmodel::error);

        home.startMonitoringAsPu();
        QVERIFY(settle([&] { return !home.loading(); }));

        // Exactly one error signal, no event, and loading cleared, so the overlay does not stay up
        // after a failure.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(events.size(), 0);
        QVERIFY(!home.loading());
        // Only rows with an expected message check the error log.
        if (!logged.isEmpty())
            QVERIFY(m_logs->messages(LogLevel::error).contains(logged));
        // The screen stays usable: the next tap is heard.
        m_calls.failing.clear();
        // With failures cleared, the same view model must start again from a clean state.
        home.startMonitoringAsPu();
        QVERIFY(settle([&] { return events.size() == 1; }));
    }

    // The chosen uuids are matched against the repository's s1, s2 and s3; unknown ids are
    // dropped, and the event name depends on how many remain.
    void chosenSubjects_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("monitored");
        QTest::newRow("one") << QStringList { QStringLiteral("s2") } << "StartMonitoringSingle"
                             << QStringList { QStringLiteral("s2") };
        // Two subjects start multi monitoring, in the order the user chose, not the repository's
        // order.
        QTest::newRow("two, in the order chosen")
            << QStringList { QStringLiteral("s3"), QStringLiteral("s1") } << "StartMonitoringMulti"
            << QStringList { QStringLiteral("s3"), QStringLiteral("s1") };
        // A uuid no longer in the repository is skipped, leaving one subject and single
        // monitoring.
        QTest::newRow("one deleted meanwhile") << QStringList { QStringLiteral("gone"), QStringLiteral("s2") }
                                               << "StartMonitoringSingle" << QStringList { QStringLiteral("s2") };
        // An empty event marks the error path: nothing is left to monitor.
        QTest::newRow("all deleted meanwhile") << QStringList { QStringLiteral("gone") } << "" << QStringList {};
    }
    void chosenSubjects()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, event);
        QFETCH(QStringList, monitored);
        m_subjects->subjects = QList<ApiSubject> { subject(QStringLiteral("s1")), subject(QStringLiteral("s2")),
            subject(QStringLiteral("s3")) };
        HomeViewmodel home(services());
        QSignalSpy events(&home, &HomeViewmodel::homeEvent);
        QSignalSpy errors(&home, &HomeViewmodel::error);

        // The chosen ids are taken as given; the view model fetches the subjects itself and
        // filters them.
        home.startMonitoringSubjects(chosen);
        QVERIFY(settle([&] { return !home.loading(); }));

        // The error path: one error signal and one logged failure, and no event.
        if (event.isEmpty()) {
            QCOMPARE(events.size(), 0);
            QCOMPARE(errors.size(), 1);
            QCOMPARE(m_logs->count(LogLevel::error, QStringLiteral("startMonitoringSubjects failed: ")), 1);
            return;
        }
        QCOMPARE(errors.size(), 0);
        QCOMPARE(events.size(), 1);
        const auto fired = events.at(0).at(0).value<HomeEvent>();
        QCOMPARE(fired.name(), event);
        QCOMPARE(uuids(fired.subjectList), monitored);
        // What the monitoring screen is given: the records as maps.
        QCOMPARE(fired.subjectsValue().size(), monitored.size());
        QCOMPARE(fired.subjectsValue().constFirst().toMap().value(QStringLiteral("uuid")).toString(),
            monitored.constFirst());
    }

    void chosenSubjectsFailures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("logged");
        // Only the start of the message is given for a missing group id here.
        QTest::newRow("no group id") << "getGroupId"
                                     << "startMonitoringSubjects failed: ";
        // An unreachable subject list is logged with its own message, not the generic one.
        QTest::newRow("subjects unreachable") << "getSubjects group-1"
                                              << "Unable to get subjects: ";
    }
    void chosenSubjectsFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, logged);
        m_calls.failing << failing;
        m_subjects->subjects = QList<ApiSubject> { subject(QStringLiteral("s1")) };
        HomeViewmodel home(services());
        QSignalSpy events(&home, &HomeViewmodel::homeEvent);
        QSignalSpy errors(&home, &HomeViewmodel::error);

        home.startMonitoringSubjects({ QStringLiteral("s1") });
        QVERIFY(settle([&] { return !home.loading(); }));

        QCOMPARE(events.size(), 0);
        QCOMPARE(errors.size(), 1);
        // Exactly one matching error line is logged, so a failure is not reported twice.
        QCOMPARE(m_logs->count(LogLevel::error, logged), 1);
    }

    void callMonitorOnDevice()
    {
        HomeViewmodel home(services());
        home.callMonitorOnDevice(QStringLiteral("unit-a"), QStringLiteral("s1"));
        // The whole step list is compared: the call records exactly one step, naming the subject
        // before the device, and nothing else.
        QCOMPARE(m_calls.steps, QStringList { QStringLiteral("callToMonitor s1 unit-a") });
    }

    void logoutAlwaysEndsSignedOut_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<int>("cleanFailures");
        // With nothing failing, cleaning the data logs no error.
        QTest::newRow("backend reachable") << QStringList {} << 0;
        // Every backend and store step of the sign-out fails; the only expected error log is a
        // single clean-data failure.
        QTest::newRow("backend and store failing") << QStringList { QStringLiteral("getDeviceId"),
            QStringLiteral("deleteDevice device-1 group-1"), QStringLiteral("unsubscribeFromTopics group-1"),
            QStringLiteral("signOutGoogle"), QStringLiteral("getUser"), QStringLiteral("clearCache") }
                                                   << 1;
    }
    void logoutAlwaysEndsSignedOut()
    {
        QFETCH(QStringList, failing);
        QFETCH(int, cleanFailures);
        // Assigns the whole failing list at once, replacing whatever init left.
        m_calls.failing = failing;
        HomeViewmodel home(services());
        QSignalSpy events(&home, &HomeViewmodel::homeEvent);
        bool signedOutAtEvent = false;
        // Checks at the moment Logout fires that the sign-in state already reads false and loading
        // is off, so the next screen never sees a half-signed-out state.
        connect(&home, &HomeViewmodel::homeEvent, this,
            [&] { signedOutAtEvent = m_signInState->isLoggedIn() == std::optional<bool>(false) && !home.loading(); });

        home.logout();
        // The wait ends on the event itself, not on loading.
        QVERIFY(settle([&] { return events.size() == 1; }));

        QCOMPARE(events.at(0).at(0).value<HomeEvent>().name(), QStringLiteral("Logout"));
        QVERIFY(signedOutAtEvent);
        QVERIFY(!home.loading());
        // The user is forgotten even when every other step fails.
        QVERIFY(m_calls.steps.contains(QStringLiteral("forgetUser")));
        // The count must be 0 when the backend works and 1 when it fails.
        QCOMPARE(m_logs->count(LogLevel::error, QStringLiteral("Clean data failed: ")), cleanFailures);
        QVERIFY(m_logs->allMessages().contains(QStringLiteral("Logout")));
    }

    void loadKeepsDiscoveryAndUserFresh()
    {
        m_devices->devices
            = QList<DeviceResponse> { device(QStringLiteral("device-1")), device(QStringLiteral("unit-a")) };
        HomeViewmodel home(services());
        QSignalSpy errors(&home, &HomeViewmodel::error);

        home.load();
        // The two waits cover separate parts of the load: the settings chain ending in
        // setSettings, and the paired device name.
        QVERIFY(settle([&] { return m_calls.steps.contains(QStringLiteral("setSettings")); }));
        QVERIFY(settle([&] { return home.pairedDeviceName().has_value(); }));

        // The settings in order: group, server, broker; then discovery has them.
        const QStringList order { QStringLiteral("getServerSettings"), QStringLiteral("getMqttSettings group-1"),
            QStringLiteral("setSettings") };
        // Keeps only the three settings steps from the full log, so other load steps in between do
        // not affect the order check.
        QStringList seen;
        for (const QString& step : std::as_const(m_calls.steps)) {
            if (order.contains(step))
                seen.append(step);
        }
        QCOMPARE(seen, order);
        // Loading also fetches the user.
        QVERIFY(m_calls.steps.contains(QStringLiteral("getUser")));
        // With device-1 and unit-a in the group, the paired name is unit-a's.
        QCOMPARE(*home.pairedDeviceName(), QStringLiteral("name of unit-a"));
        QCOMPARE(errors.size(), 0);
        // Loading is not the tile's work: the tile stays usable meanwhile.
        QVERIFY(!home.loading());
    }

    // With device-1 and exactly one other device, the other's name is expected in either order;
    // with three devices or device-1 alone no name is expected.
    void pairedDeviceName_data()
    {
        QTest::addColumn<QStringList>("deviceIds");
        QTest::addColumn<QString>("paired");
        QTest::newRow("two devices") << QStringList { QStringLiteral("unit-a"), QStringLiteral("device-1") }
                                     << "name of unit-a";
        QTest::newRow("three devices") << QStringList { QStringLiteral("device-1"), QStringLiteral("unit-a"),
            QStringLiteral("unit-b") } << "";
        QTest::newRow("alone") << QStringList { QStringLiteral("device-1") } << "";
    }
    void pairedDeviceName()
    {
        QFETCH(QStringList, deviceIds);
        QFETCH(QString, paired);
        QList<DeviceResponse> devices;
        for (const QString& id : deviceIds)
            devices.append(device(id));
        m_devices->devices = devices;
        HomeViewmodel home(services());

        home.load();
        // Waits until the device list was asked for, then gives its result time to arrive.
        QVERIFY(settle([&] { return m_calls.steps.contains(QStringLiteral("getDevices group-1")); }));
        QTest::qWait(20);

        // An empty expectation means no name at all, so the optional is mapped to an empty string.
        QCOMPARE(home.pairedDeviceName().value_or(QString()), paired);
        // The Qt property must give the same value as the accessor, as QML would read it.
        QCOMPARE(home.property("pairedDeviceName").toString(), paired);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("errorCount");
        // Without a group id both the settings load and the paired-name load fail, each logging
        // one error and emitting one error signal.
        QTest::newRow("no group id") << QStringList { QStringLiteral("getGroupId") }
                                     << QStringList { QStringLiteral("Load settings failed: NoGroupIdFoundException"),
                                            QStringLiteral("loadPairedDeviceName failed: NoGroupIdFoundException") }
                                     << 2;
        QTest::newRow("server settings") << QStringList { QStringLiteral("getServerSettings") }
                                         << QStringList { QStringLiteral("Load settings failed: NoInternetException") }
                                         << 1;
        // A failing broker step is logged just like a failing server step.
        QTest::newRow("broker settings throw")
            << QStringList { QStringLiteral("getMqttSettings group-1") }
            << QStringList { QStringLiteral("Load settings failed: NoInternetException") } << 1;
        // The device list is absent: the fake fails it.
        QTest::newRow("devices") << QStringList {}
                                 << QStringList { QStringLiteral(
                                        "_loadPairedDeviceName failed: not scripted: getDevices") }
                                 << 1;
        // Failing to get this device's id logs nothing and emits no error.
        QTest::newRow("this device's id: silent")
            << QStringList { QStringLiteral("getDeviceId") } << QStringList {} << 0;
    }
    void loadFailures()
    {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, logged);
        QFETCH(int, errorCount);
        m_calls.failing = failing;
        // Leaving the device list unset in the row with no failures is what makes the device fetch
        // fail there.
        if (!failing.isEmpty())
            m_devices->devices = QList<DeviceResponse> { device(QStringLiteral("device-1")) };
        HomeViewmodel home(services());
        QSignalSpy errors(&home, &HomeViewmodel::error);

        home.load();
        // getUser is recorded in every row, so waiting for it and then briefly more lets every
        // branch of the load finish.
        QVERIFY(settle([&] { return m_calls.steps.contains(QStringLiteral("getUser")); }));
        QTest::qWait(50);

        // The whole list of error lines is compared, so both their order and count matter.
        QCOMPARE(m_logs->messages(LogLevel::error), logged);
        QCOMPARE(errors.size(), errorCount);
        // setSettings runs only when the settings chain completed: nothing failed, or only the
        // device id failed, which is outside that chain.
        QCOMPARE(m_calls.steps.contains(QStringLiteral("setSettings")),
            failing.isEmpty() || failing.contains(QStringLiteral("getDeviceId")));
        // No row ends with a paired name.
        QVERIFY(!home.pairedDeviceName().has_value());
    }

    void pushEvents_data()
    {
        // Each row sends one push message and names the single step it must cause, or none.
        QTest::addColumn<FcmMessage>("message");
        QTest::addColumn<QString>("step");
        QTest::newRow("group changed: the user again") << FcmMessage::groupChanged() << "getUser";
        // A subject change drops the cached subjects.
        QTest::newRow("subject changed: no cached subjects") << FcmMessage::subjectChanged() << "forgetSubjects";
        QTest::newRow("camera changed: nothing") << FcmMessage::cameraChanged() << "";
        QTest::newRow("clip: nothing") << FcmMessage::videoUploaded(QStringLiteral("s1")) << "";
    }
    void pushEvents()
    {
        QFETCH(FcmMessage, message);
        QFETCH(QString, step);
        m_devices->devices = QList<DeviceResponse> {};
        // Created on the heap so the view model can be disposed before the last check.
        auto* home = new HomeViewmodel(services());
        home->load();
        // Waits for the load to finish and then clears the log, so only the push reaction is
        // compared.
        QVERIFY(settle([&] { return m_calls.steps.contains(QStringLiteral("setSettings")); }));
        QTest::qWait(20);
        m_calls.steps.clear();

        m_notifications->publish(message);
        QTest::qWait(20);
        // Exactly one step, or none at all, must follow the message.
        QCOMPARE(m_calls.steps, step.isEmpty() ? QStringList {} : QStringList { step });

        // Once the screen has gone, push messages reach nothing.
        home->dispose();
        m_calls.steps.clear();
        m_notifications->publish(message);
        QTest::qWait(20);
        QCOMPARE(m_calls.steps, QStringList {});
    }
};

// Creates the application object and runs every private slot as a test, each between init and
// cleanup.
QTEST_MAIN(HomeViewmodelTest)
#include "HomeViewmodelTest.moc"
