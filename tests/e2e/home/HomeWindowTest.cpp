#include "AccountStack.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationWindow.h"
#include "TestMedia.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/SubjectViewmodel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 30000;
using Event = CameraUnitProcess::Event;

} // namespace

// Home in the real window, signed in by the demo sign-in as `scripts/run` does it, against the
// development backend over HTTPS, mosquitto over TLS and camera units with real media: the parent
// unit tile answers Return, the selection opens the grid, the menu's entries open their dialogs.
class HomeWindowTest : public QObject {
    Q_OBJECT
private:
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationWindow> m_window;
    std::unique_ptr<LogCapture> m_logs;
    QTemporaryDir m_secrets;
    QString m_groupId;
    QString m_stationId;
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;
    QStringList m_unitIds;

    // A window of a new installation that signs in to a new account by itself, on home.
    void startWindow(const QString& language, const QString& email)
    {
        m_account->createAccount(email);
        const QString path = m_secrets.filePath(email + u".json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(QJsonObject { { u"email"_s, email },
                                     { u"password"_s, QLatin1String(PairedAccount::kPassword) } })
                .toJson());
        file.close();
        qputenv("WIMSY_DEMO_ACCOUNT", path.toUtf8());
        m_window = std::make_unique<StationWindow>(m_stack.backend().baseUrl().toString(), language);
        m_logs = std::make_unique<LogCapture>();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/home"_s, kWaitMs);
        QTRY_VERIFY(m_window->shows("parentUnitTile"));
        QTRY_VERIFY(!m_window->find("rootRouterView")->property("busy").toBool());
        const auto group = QCoro::waitFor(m_window->services.get<UserRepository>().getGroupId());
        QVERIFY(group.isSuccess());
        m_groupId = *group.value();
        m_stationId = m_window->services.deviceId();
    }
    // A child watched by a new camera unit of the account, once discovery lists the unit.
    QString childWithUnit(const QString& name, const QString& unitName)
    {
        const QString subjectId = m_account->createSubject(m_groupId, name);
        // What the backend's push says when a child is added: home drops its cached list.
        m_window->services.get<NotificationsService>().publish(FcmMessage::subjectChanged());
        QString unitId;
        m_units.push_back(m_account->pairUnit(m_stationId, m_groupId, subjectId, unitName, &unitId,
            { u"--core-version"_s, u"1.2.0"_s }));
        m_unitIds.append(unitId);
        if (!QTest::qWaitFor(
                [&] { return m_window->services.get<DeviceDiscoverer>().getDevice(unitId).has_value(); }, kWaitMs))
            qWarning("unit %s was not discovered", qPrintable(unitName));
        return subjectId;
    }
    // Home built again once the station knows the group's devices now (its own pairing screen
    // refreshes the list; these units joined from the outside): it reads the paired name when built.
    void reopenHome()
    {
        QVERIFY(QCoro::waitFor(m_window->services.get<DeviceRepository>().getDevices(m_groupId, true)).isSuccess());
        m_window->router().go(u"/home"_s);
    }
    bool unitReceived(CameraUnitProcess& unit, const char* subtype)
    {
        return unit.count([&](const Event& event) {
            return event.value("event", "") == "received" && event.value("subtype", "") == subtype;
        }) > 0;
    }
    // Picks a child in the open selection dialog: a click that lands while the dialog is still
    // opening (it grows into place) is taken by nobody, so it is clicked until the mark shows.
    void pick(int card)
    {
        QTRY_VERIFY(m_window->find("selectSubjectsDialog")->parent()->property("opened").toBool());
        const auto mark = [&] {
            return StationWindow::findIn(m_window->find(QStringLiteral("subjectCard%1").arg(card)), u"subjectSelection"_s);
        };
        const auto picked = [&] { return mark()->property("asset").toString() == u"assets/images/ic_green_check.svg"_s; };
        for (int attempt = 0; attempt < 3 && !picked(); ++attempt) {
            m_window->click(mark());
            if (QTest::qWaitFor(picked, 3000))
                break;
        }
        QVERIFY(picked());
    }
    void openMenu()
    {
        m_window->click("homeMenuButton");
        QTRY_VERIFY(m_window->shows("homeMenu:logout"));
    }
    // Leaves monitoring as a parent does: Escape, then "Yes".
    void leaveMonitoring()
    {
        // Once monitoring has slid into place: the keys are the top screen's from then on.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->find("rootRouterView")->property("busy").toBool(), kWaitMs);
        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(m_window->shows("stopMonitoringDialog"));
        m_window->click(StationWindow::findIn(m_window->find("stopMonitoringDialog"), u"dialogButton0"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/home"_s, kWaitMs);
        QTRY_VERIFY(m_window->find("parentUnitTile")->hasActiveFocus());
    }
    void stopWindow()
    {
        if (QTest::currentTestFailed()) {
            for (auto& unit : m_units)
                unit->printEvents();
            m_logs->print();
        }
        m_window.reset();
        m_logs.reset();
        m_units.clear();
        m_unitIds.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestMedia::use();
        QVERIFY(m_secrets.isValid());
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        m_stack.exportStationEnvironment();
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
    }
    void cleanup() { stopWindow(); }
    void cleanupTestCase()
    {
        QVERIFY(m_stack.stop());
    }

    void aParentWatchesFromHome()
    {
        startWindow(u"en"_s, u"home@example.cz"_s);

        // Home: the question, both tiles, the parent-unit tile ready for Return, "Add new device";
        // the login made the station the group's only device, so no paired name yet.
        QCOMPARE(m_window->find("homeQuestion")->property("text").toString(), u"I want to use this device as"_s);
        QTRY_VERIFY(m_window->find("parentUnitTile")->hasActiveFocus());
        QVERIFY(m_window->shows("addNewDeviceButton"));
        QVERIFY(!m_window->shows("pairedDeviceName"));

        // One child with its unit: the group has two devices now, the station and the unit.
        const QString ada = childWithUnit(u"Ada"_s, u"Nursery"_s);
        reopenHome();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("pairedDeviceName"), kWaitMs);
        QCOMPARE(m_window->find("pairedDeviceName")->property("text").toString(),
            u"The device is paired with Nursery"_s);
        QTRY_VERIFY(m_window->find("parentUnitTile")->hasActiveFocus());
        m_window->screenshot(u"home.png"_s);

        // Return opens the child full screen and the unit is asked for sound.
        m_window->key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/master"_s, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("fullScreenSubject"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(unitReceived(*m_units.at(0), "audio"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(SubjectViewmodel::registered(ada), kWaitMs);
        leaveMonitoring();

        // Two children: the selection, both picked, the grid of two.
        const QString ben = childWithUnit(u"Ben"_s, u"Bedroom"_s);
        m_window->key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("selectSubjectsDialog"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("subjectCard1"), kWaitMs);
        QVERIFY(!m_window->shows("startMonitoringButton"));
        pick(0);
        pick(1);
        QTRY_VERIFY(m_window->shows("startMonitoringButton"));
        QTest::qWait(300); // the picked marks drawn
        m_window->screenshot(u"home-select-subjects.png"_s);
        m_window->click("startMonitoringButton");
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/master"_s, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("subjectsGrid"), kWaitMs);
        QTRY_VERIFY(m_window->find(u"gridCell:"_s + ada) && m_window->find(u"gridCell:"_s + ben));
        QVERIFY(!m_window->shows("selectSubjectsDialog"));
        leaveMonitoring();

        // The menu: six entries in order; those whose target exists open it, the others wait
        // disabled; log out always works.
        openMenu();
        QVERIFY(m_window->find("homeMenu:addNewDevice")->isEnabled());
        QVERIFY(m_window->find("homeMenu:faq")->isEnabled());
        QVERIFY(m_window->find("homeMenu:logout")->isEnabled());
        m_window->screenshot(u"home-menu.png"_s);
        m_window->click("homeMenu:addNewDevice");
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("addDeviceDialog"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("codeBoxes") || m_window->shows("pairingCode"), kWaitMs);
        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_window->shows("addDeviceDialog"));
        for (const char* entry : { "homeMenu:settings", "homeMenu:records", "homeMenu:helpdesk" }) {
            openMenu();
            QQuickItem* item = m_window->find(entry);
            QVERIFY2(item, entry);
            if (!item->isEnabled()) {
                m_window->key(Qt::Key_Escape);
                QTRY_VERIFY(!m_window->shows("homeMenu:logout"));
                continue;
            }
            m_window->click(item);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->shows("homeMenu:logout"), kWaitMs);
            if (QByteArrayView(entry) == "homeMenu:records")
                QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("recordsDialog"), kWaitMs);
            QTest::qWait(500);
            m_window->key(Qt::Key_Escape);
        }
        QTRY_VERIFY(!m_window->shows("recordsDialog"));
        openMenu();
        m_window->click("homeMenu:faq");
        QTRY_VERIFY(m_window->shows("faqDialog"));
        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_window->shows("faqDialog"));

        openMenu();
        m_window->click("homeMenu:logout");
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/auth"_s, kWaitMs);
        QCOMPARE(ServiceRegistry::instance().get<SignInState>().isLoggedIn(), std::optional(false));
    }

    // Hebrew: the same home, mirrored.
    void homeInHebrew()
    {
        startWindow(u"he"_s, u"home-he@example.cz"_s);
        childWithUnit(u"Ada"_s, u"Nursery"_s);
        reopenHome();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("pairedDeviceName"), kWaitMs);
        QTRY_VERIFY(m_window->find("parentUnitTile")->hasActiveFocus());
        QTest::qWait(500);
        m_window->screenshot(u"home-rtl.png"_s);
    }
};

QTEST_MAIN(HomeWindowTest)
#include "HomeWindowTest.moc"
