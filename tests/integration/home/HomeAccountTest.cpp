/*
 * Tests Home's view model and the subject selection against the development backend, the broker
 * and camera unit processes paired through pairing codes. init builds fresh station services and a
 * log capture for each test, creates an account named after the test and its data row, signs in
 * and joins discovery. cleanup prints unit events and captured logs when the test failed, disposes
 * every view model created, and then drops the units and the station. Helpers pair units and wait
 * until discovery lists them, and count the requests the backend recorded. Qt runs the test slots
 * in declaration order, and the last one stops the backend, which cleanupTestCase tolerates.
 */
#include "AccountStack.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationServices.h"
#include "TestMedia.h"

#include "backend/push/FcmMessage.h"
#include "backend/push/NotificationsService.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "features/home/HomeViewmodel.h"
#include "features/monitoring/MasterViewmodel.h"
#include "features/subjects/SubjectsViewModel.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Upper bound for waits on discovery, backend round trips and view model events.
constexpr int kWaitMs = 30000;
// The suffix of every per-test account address; init prefixes it with the test and row names.
const QString kEmail = QStringLiteral("parent@example.org");
// A subject of no account here: units that watch it watch none of the parent's children.
const QString kElsewhere = QStringLiteral("subject-elsewhere");

using Kind = HomeEvent::Kind;

} // namespace

// Home's view model and the subject selection as their screens use them, against the development
// backend over HTTPS, mosquitto over TLS and camera units that joined the account by pairing codes.
// Each test has an account of its own.
class HomeAccountTest : public QObject {
    Q_OBJECT
private:
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationServices> m_station;
    std::unique_ptr<LogCapture> m_logs;
    QString m_groupId;
    QString m_stationId;
    // Kept in pairing order and index-aligned with m_unitIds, so m_unitIds.at(i) is the id of
    // m_units.at(i).
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;
    QStringList m_unitIds;
    // QPointer, so a model already destroyed is skipped when cleanup disposes them.
    QList<QPointer<BaseViewModel>> m_models;
    // Collects homeEvent emissions from every Home view model the test created; cleared after each
    // test.
    QList<HomeEvent> m_events;

    // The subject is created in the current test's group.
    QString subject(const QString& name) { return m_account->createSubject(m_groupId, name); }
    // A unit paired to the account, watching `subjectId`, and listed by discovery.
    CameraUnitProcess& unit(const QString& name, const QString& subjectId, QStringList extra = {})
    {
        // The id stays empty if the unit never registered. It is appended all the same so indexes
        // stay aligned, and only a warning is printed so the test's own checks report the failure.
        QString unitId;
        m_units.push_back(m_account->pairUnit(m_stationId, m_groupId, subjectId, name, &unitId, extra));
        m_unitIds.append(unitId);
        if (unitId.isEmpty())
            qWarning("unit %s did not register", qPrintable(name));
        else if (!QTest::qWaitFor([&] { return online(unitId); }, kWaitMs))
            qWarning("unit %s was not discovered", qPrintable(name));
        // The reference points at the process owned by the unique_ptr, so it stays valid when the
        // vector grows, until cleanup clears m_units.
        return *m_units.back();
    }
    bool online(const QString& deviceId) { return m_station->get<DeviceDiscoverer>().getDevice(deviceId).has_value(); }
    HomeViewmodel& home()
    {
        // Built from the services registered for the current station, without a parent. It is kept
        // in m_models so cleanup disposes it; the connection uses this test object as its context.
        auto* model = new HomeViewmodel(HomeViewmodel::Services::fromRegistry());
        connect(model, &HomeViewmodel::homeEvent, this, [this](const HomeEvent& event) { m_events.append(event); });
        m_models.append(model);
        return *model;
    }
    SubjectsViewModel& selection()
    {
        auto* model = new SubjectsViewModel(SubjectsViewModel::Services::fromRegistry());
        m_models.append(model);
        return *model;
    }
    // Counts the requests the backend recorded whose method matches and whose path ends with
    // pathEnd. For example, "/user" matches any path ending in /user. clearRequests makes the
    // count start from zero.
    int requests(const QString& method, const QString& pathEnd)
    {
        int found = 0;
        const QJsonArray all = m_account->control().get(m_stack.backend().controlUrl(QStringLiteral("requests"))).json().array();
        for (const QJsonValue& entry : all) {
            const QJsonObject request = entry.toObject();
            if (request.value(QStringLiteral("method")).toString() == method
                && request.value(QStringLiteral("path")).toString().endsWith(pathEnd))
                ++found;
        }
        return found;
    }
    void clearRequests() { m_account->control().remove(m_stack.backend().controlUrl(QStringLiteral("requests"))); }

private Q_SLOTS:
    void initTestCase()
    {
        // Called before the stack starts, so the media setup is in place for everything that
        // follows.
        TestMedia::use();
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        m_stack.exportStationEnvironment();
        // One PairedAccount serves every test; each test still gets its own account from init.
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
    }
    void init()
    {
        m_station = std::make_unique<StationServices>(m_stack.backend().baseUrl().toString());
        m_logs = std::make_unique<LogCapture>();
        // For the row "its unit online" of theParentUnitTileWithOneChild, this gives
        // theParentUnitTileWithOneChild-its-unit-online- followed by kEmail. Tests without data
        // rows get the function name, a hyphen and kEmail.
        const QString email = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
            + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) + kEmail;
        m_account->createAccount(email);
        const auto user = m_station->signIn(email, QLatin1String(PairedAccount::kPassword));
        // A failed sign-in fails init, and Qt then skips the test.
        QVERIFY(user);
        m_groupId = user->groupUUID;
        m_stationId = m_station->deviceId();
        // Needs the group id from the sign-in, so it comes after it.
        m_station->joinDiscovery(m_groupId);
    }
    void cleanup()
    {
        // Unit events and captured logs are printed only for a failing test, to keep passing runs
        // quiet.
        if (QTest::currentTestFailed()) {
            for (auto& each : m_units)
                each->printEvents();
            m_logs->print();
        }
        for (const auto& model : std::as_const(m_models)) {
            if (model)
                model->dispose();
        }
        m_models.clear();
        m_events.clear();
        // Processes pending events for 100 ms after disposal, before the units and the station are
        // torn down.
        QTest::qWait(100);
        m_units.clear();
        m_unitIds.clear();
        // Dropping the station ends its discovery; the next init builds a new one.
        m_station.reset();
    }
    void cleanupTestCase()
    {
        // The last test may already have stopped the backend, so the result of stop is required
        // only when it was still running.
        const bool running = m_stack.backend().isRunning();
        const bool stopped = m_stack.stop();
        if (running)
            QVERIFY(stopped);
    }

    // The parent-unit tile with one child: monitoring opens at once unless other units are online
    // and none watches the child; then the parent picks one, which is asked to watch it.
    void theParentUnitTileWithOneChild_data()
    {
        QTest::addColumn<bool>("unitsWatchTheChild");
        QTest::addColumn<bool>("unitsStopped");
        QTest::addColumn<Kind>("expected");
        // The units watch the child and are online: monitoring opens directly.
        QTest::newRow("its unit online") << true << false << Kind::StartMonitoringSingle;
        // The units watch the child but are stopped before the tap, so no unit is online and
        // monitoring still opens directly.
        QTest::newRow("no unit online, three devices") << true << true << Kind::StartMonitoringSingle;
        // Both units are online but watch a subject of no account here, so the parent must pick
        // one.
        QTest::newRow("two other units online") << false << false << Kind::SelectDevice;
    }
    void theParentUnitTileWithOneChild()
    {
        QFETCH(bool, unitsWatchTheChild);
        QFETCH(bool, unitsStopped);
        QFETCH(Kind, expected);
        const QString child = subject(QStringLiteral("Ada"));
        const QString watched = unitsWatchTheChild ? child : kElsewhere;
        unit(QStringLiteral("Nursery"), watched);
        unit(QStringLiteral("Bedroom"), watched);
        if (unitsStopped) {
            for (auto& each : m_units)
                QVERIFY(each->stop());
            // Waits until discovery has dropped every stopped unit, so the tap sees no unit
            // online.
            QTRY_VERIFY_WITH_TIMEOUT(m_station->get<DeviceDiscoverer>().devices().isEmpty(), kWaitMs);
        }

        HomeViewmodel& model = home();
        model.startMonitoringAsPu();
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 1, kWaitMs);
        const HomeEvent event = m_events.constFirst();
        QCOMPARE(event.kind, expected);
        QCOMPARE(event.subjectList.size(), 1);
        QCOMPARE(event.subjectList.constFirst().uuid, child);
        // Loading has ended by the time the event arrives.
        QVERIFY(!model.loading());
        if (expected != Kind::SelectDevice)
            return;

        QStringList offered;
        for (const DeviceResponse& device : event.deviceList)
            offered.append(device.uuid);
        QCOMPARE(offered.size(), 2);
        QVERIFY(offered.contains(m_unitIds.at(0)) && offered.contains(m_unitIds.at(1)));
        // Only the two units are offered, never the station itself.
        QVERIFY(!offered.contains(m_stationId));
        model.callMonitorOnDevice(m_unitIds.at(1), child);
        // The chosen unit's process reports the request together with the child's id.
        QVERIFY(m_units.at(1)->waitFor([&](const CameraUnitProcess::Event& e) {
            return e.value("event", "") == "callToMonitor" && e.value("subjectId", "") == child.toStdString();
        }));
        // Discovery then shows a unit watching the child.
        QTRY_VERIFY_WITH_TIMEOUT(m_station->get<DeviceDiscoverer>().getSlaveDevice(child).has_value(), kWaitMs);
    }

    void noneOrSeveralChildrenAskForASelection_data()
    {
        QTest::addColumn<QStringList>("names");
        // With no child, and with two children, the tap asks for a selection instead of opening
        // monitoring.
        QTest::newRow("none") << QStringList {};
        QTest::newRow("two") << QStringList { QStringLiteral("Ada"), QStringLiteral("Ben") };
    }
    void noneOrSeveralChildrenAskForASelection()
    {
        QFETCH(QStringList, names);
        for (const QString& name : names)
            subject(name);
        home().startMonitoringAsPu();
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 1, kWaitMs);
        QCOMPARE(m_events.constFirst().kind, Kind::SelectSubjects);
    }

    // Two taps before the answer: one monitoring screen.
    void aDoubleTapOpensMonitoringOnce()
    {
        const QString child = subject(QStringLiteral("Ada"));
        unit(QStringLiteral("Nursery"), child);
        HomeViewmodel& model = home();
        model.startMonitoringAsPu();
        // The second tap arrives while the first is still loading and must not emit a second
        // event.
        model.startMonitoringAsPu();
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
        model.startMonitoringAsPu();
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 2, kWaitMs);
        // Waits 300 ms after the third tap's event so a late duplicate would still be counted.
        QTest::qWait(300);
        QCOMPARE(m_events.size(), 2);
    }

    // The selection answers with the children in the order picked; one deleted meanwhile is left out.
    void theChosenChildrenOpenMonitoring()
    {
        const QStringList ids { subject(QStringLiteral("Ada")), subject(QStringLiteral("Ben")) };
        HomeViewmodel& model = home();
        // A single id opens single monitoring.
        model.startMonitoringSubjects({ ids.at(1) });
        // An unknown id in the middle is dropped, and the rest keep the order given: ids.at(1) and
        // then ids.at(0).
        model.startMonitoringSubjects({ ids.at(1), QStringLiteral("deleted-meanwhile"), ids.at(0) });
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 2, kWaitMs);
        QCOMPARE(m_events.at(0).kind, Kind::StartMonitoringSingle);
        QCOMPARE(m_events.at(1).kind, Kind::StartMonitoringMulti);
        QStringList opened;
        for (const ApiSubject& each : m_events.at(1).subjectList)
            opened.append(each.uuid);
        QCOMPARE(opened, (QStringList { ids.at(1), ids.at(0) }));

        QSignalSpy errors(&model, &BaseViewModel::error);
        // When only unknown ids are given, an error is raised instead of an event, and loading
        // ends.
        model.startMonitoringSubjects({ QStringLiteral("deleted-meanwhile") });
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, kWaitMs);
        QVERIFY(!model.loading());
        QCOMPARE(m_events.size(), 2);
    }

    // The other device of a group of exactly two names the pairing; with three, no line.
    void thePairedDeviceName_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("expected");
        // The units column counts paired units. One unit plus the station makes a group of two
        // devices, whose other device's name is shown; two units make three devices and no name.
        QTest::newRow("two devices") << 1 << QStringLiteral("Nursery");
        QTest::newRow("three devices") << 2 << QString();
    }
    void thePairedDeviceName()
    {
        QFETCH(int, units);
        QFETCH(QString, expected);
        const QString child = subject(QStringLiteral("Ada"));
        unit(QStringLiteral("Nursery"), child);
        if (units == 2)
            unit(QStringLiteral("Bedroom"), child);
        // Clears earlier requests so the counts below only cover what load triggers.
        clearRequests();
        HomeViewmodel& model = home();
        QSignalSpy named(&model, &HomeViewmodel::pairedDeviceNameChanged);
        model.load();
        // The user is refreshed and the devices listed at the backend.
        QTRY_VERIFY_WITH_TIMEOUT(requests(QStringLiteral("GET"), QStringLiteral("/user")) >= 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(requests(QStringLiteral("GET"), QStringLiteral("/devices")) >= 1, kWaitMs);
        if (!expected.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(model.pairedDeviceName(), std::optional<QString>(expected), kWaitMs);
        else
            QTest::qWait(1000);
        QCOMPARE(model.pairedDeviceName().value_or(QString()), expected);
        QVERIFY(!model.loading());
        QVERIFY(!model.latestError());
    }

    // Group changes refresh the user at the backend; subject changes make the next list a fresh one.
    void pushEventsKeepTheAccountFresh()
    {
        // Loads Home, waits for its user refresh and fills the subject cache with one list. It
        // then waits and clears the request log so only push-triggered requests are counted.
        subject(QStringLiteral("Ada"));
        HomeViewmodel& model = home();
        model.load();
        QTRY_VERIFY_WITH_TIMEOUT(requests(QStringLiteral("GET"), QStringLiteral("/user")) >= 1, kWaitMs);
        auto& subjects = m_station->get<SubjectsRepository>();
        QVERIFY(QCoro::waitFor(subjects.getSubjects(m_groupId, false)).isSuccess());
        QTest::qWait(500);
        clearRequests();

        auto& notifications = m_station->get<NotificationsService>();
        notifications.publish(FcmMessage::groupChanged());
        // A group change refreshes the user exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("GET"), QStringLiteral("/user")), 1, kWaitMs);

        const auto subjectRequests = [&] { return requests(QStringLiteral("GET"), QStringLiteral("/subjects")); };
        QVERIFY(QCoro::waitFor(subjects.getSubjects(m_groupId, false)).isSuccess());
        QCOMPARE(subjectRequests(), 0); // still the cached list
        notifications.publish(FcmMessage::subjectChanged());
        QVERIFY(QCoro::waitFor(subjects.getSubjects(m_groupId, false)).isSuccess());
        // A subject change makes the next list fetch from the backend once.
        QCOMPARE(subjectRequests(), 1);
        notifications.publish(FcmMessage::cameraChanged());
        QVERIFY(QCoro::waitFor(subjects.getSubjects(m_groupId, false)).isSuccess());
        // A camera change does not touch the subject cache, so the count stays at one.
        QCOMPARE(subjectRequests(), 1);
    }

    // No stored user: the tile shows the error and leaves no overlay.
    void aFailingGroupIdShowsTheErrorAndNoOverlay()
    {
        m_logs.reset();
        // The new station is never signed in, so it has no stored user; the log capture is renewed
        // along with it.
        m_station.reset();
        m_station = std::make_unique<StationServices>(m_stack.backend().baseUrl().toString());
        m_logs = std::make_unique<LogCapture>();
        HomeViewmodel& model = home();
        QSignalSpy errors(&model, &BaseViewModel::error);
        model.startMonitoringAsPu();
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, kWaitMs);
        QVERIFY(!model.loading());
        QVERIFY(m_events.isEmpty());
        // The failure is also logged under the method's name.
        QVERIFY(m_logs->contains(QStringLiteral("startMonitoringAsPu failed: ")));
    }

    // The selection: children picked before stay picked and are not returned; a second pick keeps
    // the first; a child no online unit watches asks which of the online units should, and is
    // picked all the same.
    void theSelectionOfChildren()
    {
        const QString ada = subject(QStringLiteral("Ada"));
        const QString ben = subject(QStringLiteral("Ben"));
        const QString cleo = subject(QStringLiteral("Cleo"));
        // Only the first child has a unit watching it; the second unit watches a subject of no
        // account here, so two units are online.
        unit(QStringLiteral("Nursery"), ada);
        unit(QStringLiteral("Bedroom"), kElsewhere);

        SubjectsViewModel& model = selection();
        QSignalSpy devicesAsked(&model, &SubjectsViewModel::selectDevice);
        // Starts with the first child already picked.
        model.start({ ada });
        QTRY_COMPARE_WITH_TIMEOUT(model.subjectList().size(), 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model.selectedIds(), QStringList { ada }, kWaitMs);
        QVERIFY(!model.loading());
        const auto adaRecord = std::find_if(model.subjectList().cbegin(), model.subjectList().cend(),
            [&](const SubjectWithState& s) { return s.id == ada; });
        QVERIFY(adaRecord->active);
        QCOMPARE(adaRecord->slaveDeviceName, std::optional<QString>(QStringLiteral("Nursery")));

        // A child picked from the start cannot be unpicked here.
        model.changeSelection(ada); // picked from the start: stays
        QTest::qWait(200);
        QCOMPARE(model.selectedIds(), QStringList { ada });

        model.changeSelection(ben);
        QTRY_COMPARE_WITH_TIMEOUT(model.selectedIds(), (QStringList { ada, ben }), kWaitMs);
        // Picking a child no online unit watches emits selectDevice once, with the child as a map
        // and the online units as a list.
        QCOMPARE(devicesAsked.size(), 1);
        const QVariantMap asked = devicesAsked.first().at(0).toMap();
        QCOMPARE(asked.value(QStringLiteral("id")).toString(), ben);
        QStringList offered;
        for (const QVariant& device : devicesAsked.first().at(1).toList())
            offered.append(device.toMap().value(QStringLiteral("uuid")).toString());
        QCOMPARE(offered.size(), 2);
        QVERIFY(offered.contains(m_unitIds.at(0)) && offered.contains(m_unitIds.at(1)));

        // The parent assigns the second unit to the child from the device question.
        model.callToMonitor(ben, m_unitIds.at(1));
        QVERIFY(m_units.at(1)->waitFor([&](const CameraUnitProcess::Event& e) {
            return e.value("event", "") == "callToMonitor" && e.value("subjectId", "") == ben.toStdString();
        }));
        QTRY_VERIFY_WITH_TIMEOUT(m_station->get<DeviceDiscoverer>().getSlaveDevice(ben).has_value(), kWaitMs);
        // Discovery's change reloads the list quietly: Ben now has a unit.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(model.subjectList().cbegin(), model.subjectList().cend(),
                                     [&](const SubjectWithState& s) { return s.id == ben && s.active; }),
            kWaitMs);

        model.changeSelection(cleo);
        QTRY_COMPARE_WITH_TIMEOUT(model.selectedIds(), (QStringList { ada, ben, cleo }), kWaitMs);
        // newlySelectedIds leaves out children picked at start, in the order they were picked.
        QCOMPARE(model.newlySelectedIds(), (QStringList { ben, cleo }));
        model.changeSelection(ben);
        QTRY_COMPARE_WITH_TIMEOUT(model.selectedIds(), (QStringList { ada, cleo }), kWaitMs);
        // Unpicking removes the child from both lists.
        QCOMPARE(model.newlySelectedIds(), QStringList { cleo });
    }

    // Home asks a unit that refuses, then opens monitoring: the refusal that arrived before the
    // monitoring view model existed still reaches it.
    void aRefusalReachesTheMonitoringScreen()
    {
        const QString child = subject(QStringLiteral("Ada"));
        unit(QStringLiteral("Nursery"), kElsewhere);
        // Both units watch a subject of no account here. This one refuses calls with the reason
        // "inBackground", which the monitoring screen must receive.
        CameraUnitProcess& refusing
            = unit(QStringLiteral("Bedroom"), kElsewhere, { QStringLiteral("--reject-calls"), QStringLiteral("inBackground") });
        HomeViewmodel& model = home();
        model.startMonitoringAsPu();
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 1, kWaitMs);
        QCOMPARE(m_events.constFirst().kind, Kind::SelectDevice);
        model.callMonitorOnDevice(m_unitIds.at(1), child);
        QVERIFY(refusing.waitFor(CameraUnitProcess::named("callToMonitor")));
        QTest::qWait(500); // the refusal is on its way back before monitoring opens

        // The monitoring view model is created only after the refusal has been sent, and is added
        // to m_models so cleanup disposes it.
        auto* master = new MasterViewmodel(m_events.constFirst().subjectList, MasterViewmodel::Services::fromRegistry());
        m_models.append(master);
        QSignalSpy rejected(master, &MasterViewmodel::rejectedMonitoring);
        QTRY_COMPARE_WITH_TIMEOUT(rejected.size(), 1, kWaitMs);
        // The rejection carries the unit's reason.
        QCOMPARE(rejected.first().at(0).toString(), QStringLiteral("inBackground"));
    }

    // Last: stops the backend. Signing out ends on the sign-in choice all the same.
    void logoutWithTheBackendStoppedStillSignsOut()
    {
        HomeViewmodel& model = home();
        // The backend is not restarted, which is why this test is declared last.
        QVERIFY(m_stack.backend().stop());
        model.logout();
        QTRY_COMPARE_WITH_TIMEOUT(m_events.size(), 1, kWaitMs);
        QCOMPARE(m_events.constFirst().kind, Kind::Logout);
        // The sign-in state reads as logged out even though the backend could not be reached.
        QCOMPARE(m_station->get<SignInState>().isLoggedIn(), std::optional<bool>(false));
        QVERIFY(!model.loading());
        // The stored account is gone all the same.
        QVERIFY(!QCoro::waitFor(m_station->get<UserRepository>().getGroupId()).isSuccess());
    }
};

// Uses a full application object for the view models.
QTEST_MAIN(HomeAccountTest)
#include "HomeAccountTest.moc"
