/*
 * Drives the station's real window through its settings dialog and saves screenshots at each step.
 * One AccountStack serves every test: initTestCase starts it and builds the PairedAccount on its
 * backend and broker, and cleanupTestCase stops it. Each test builds its own window and log
 * capture, and can add camera unit processes; cleanup drops all three and prints the units' events
 * and the logs first if the test failed. A test starts a window with startWindow or
 * startAnonymousWindow, and both end in onHome, which records the group and station ids that the
 * other helpers need. It then calls openSettings and moves through the pages with onTop,
 * clickOnTop and typeInto, which search only the page currently on top of the dialog's router.
 */
#include "AccountStack.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationWindow.h"
#include "TestMedia.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "discovery/DeviceDiscoverer.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Timeout in milliseconds for the waits that involve the backend, the broker or a unit; the other
// QTRY waits keep QtTest's default.
constexpr int kWaitMs = 30000;

} // namespace

// The settings in the real window, opened from home's menu as a parent does, against the
// development backend over HTTPS, mosquitto over TLS and a camera unit: every page and dialog, with
// screenshots of the account in its three states, a field error, a unit online, the photo page and
// the pages in Hebrew.
class SettingsWindowTest : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase and stopped in cleanupTestCase, so all tests share one backend
    // and broker.
    AccountStack m_stack;
    // Built only after the stack has started, because it takes the stack's backend and broker.
    std::unique_ptr<PairedAccount> m_account;
    // Replaced by each test's start helper and reset in cleanup before the logs and units.
    std::unique_ptr<StationWindow> m_window;
    // Created right after the window and printed by cleanup only when the test failed.
    std::unique_ptr<LogCapture> m_logs;
    // Holds the sign-in files written by startWindow and the picture made by picture();
    // initTestCase checks that it is valid.
    QTemporaryDir m_files;
    // Set by onHome from the UserRepository and used to create subjects, pair units and list
    // subjects.
    QString m_groupId;
    QString m_stationId;
    // Set only by startWindow, so it stays empty in the anonymous test; the verify_email control
    // call needs it.
    QString m_userId;
    // Keeps each paired unit's process alive until cleanup clears the vector.
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;

    // A window of a new installation signed in (by the demo sign-in) to a new account with an
    // address, confirmed or not; on home.
    void startWindow(const QString& language, const QString& email, bool verified)
    {
        // Creates the account through the backend's control API with the shared test password, so
        // the change-password step can later type it as the current password.
        const auto created = m_stack.control().post(m_stack.backend().controlUrl(u"accounts"_s),
            QJsonDocument(
                QJsonObject { { u"email"_s, email }, { u"password"_s, QLatin1String(PairedAccount::kPassword) },
                    { u"verifiedEmail"_s, verified } })
                .toJson(QJsonDocument::Compact));
        // On failure, QCOMPARE returns from this helper only, so the calling test goes on and
        // fails at a later step.
        QCOMPARE(created.status, 200);
        m_userId = created.json().object().value(u"appUserUUID"_s).toString();
        // The file is named after the email, so the two tests that use different addresses write
        // different files in the shared directory.
        const QString path = m_files.filePath(email + u".json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds the password, so only the owner may read or write it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(
            QJsonObject { { u"email"_s, email }, { u"password"_s, QLatin1String(PairedAccount::kPassword) } })
                       .toJson());
        file.close();
        // The variable is set before the window is built, so the station signs in with the file
        // just written.
        qputenv("WIMSY_DEMO_ACCOUNT", path.toUtf8());
        m_window = std::make_unique<StationWindow>(m_stack.backend().baseUrl().toString(), language);
        m_logs = std::make_unique<LogCapture>();
        onHome();
    }
    // A window whose station an earlier run left signed in to an account without an address.
    void startAnonymousWindow()
    {
        // Removes the variable an earlier test may have set, so this window does not sign in with
        // that test's account.
        qunsetenv("WIMSY_DEMO_ACCOUNT");
        const QString base = m_stack.backend().baseUrl().toString();
        // The hook ignores the PreferenceStore it is given. It creates a backend account keyed
        // only by this installation's device id and stores that user through UserRepository, so
        // the window finds a signed-in account with no address.
        m_window = std::make_unique<StationWindow>(base, u"en"_s, QString(), [this](PreferenceStore&) {
            auto& registry = ServiceRegistry::instance();
            // QCoro::waitFor runs the event loop until the coroutine's result is ready.
            const auto deviceId = QCoro::waitFor(registry.get<DeviceRepository>().getDeviceId());
            QVERIFY(deviceId.isSuccess());
            const auto created = m_stack.control().post(m_stack.backend().controlUrl(u"accounts"_s),
                QJsonDocument(QJsonObject { { u"deviceUUID"_s, *deviceId.value() } }).toJson(QJsonDocument::Compact));
            QCOMPARE(created.status, 200);
            const UserResponse user = UserResponse::fromJson(QString::fromUtf8(created.body));
            QVERIFY(QCoro::waitFor(registry.get<UserRepository>().updateUser(user)).isSuccess());
        });
        m_logs = std::make_unique<LogCapture>();
        onHome();
    }
    void onHome()
    {
        // Home counts as reached only when the route is /home, the unit tile is shown and the root
        // router view is no longer busy.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/home"_s, kWaitMs);
        QTRY_VERIFY(m_window->shows("parentUnitTile"));
        QTRY_VERIFY(!m_window->find("rootRouterView")->property("busy").toBool());
        // The group id comes from the repository, not from the account helper, so it is the group
        // this window is actually signed in to.
        const auto group = QCoro::waitFor(m_window->services.get<UserRepository>().getGroupId());
        QVERIFY(group.isSuccess());
        m_groupId = *group.value();
        m_stationId = m_window->services.deviceId();
    }
    QString childWithUnit(const QString& name, const QString& unitName)
    {
        // The subject is created first, because pairing the unit needs its id.
        const QString subjectId = m_account->createSubject(m_groupId, name);
        QString unitId;
        m_units.push_back(m_account->pairUnit(m_stationId, m_groupId, subjectId, unitName, &unitId));
        // A unit that is not discovered in time only logs a warning, and the subject id is
        // returned anyway.
        if (!QTest::qWaitFor(
                [&] { return m_window->services.get<DeviceDiscoverer>().getDevice(unitId).has_value(); }, kWaitMs))
            qWarning("unit %s was not discovered", qPrintable(unitName));
        return subjectId;
    }
    // Home's menu → Settings, the settings page in place.
    void openSettings()
    {
        m_window->click("homeMenuButton");
        QTRY_VERIFY(m_window->shows("homeMenu:settings"));
        // Checks that the menu entry is enabled as well as shown before clicking it.
        QVERIFY(m_window->find("homeMenu:settings")->isEnabled());
        m_window->click("homeMenu:settings");
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("settingsDialog"), kWaitMs);
        // The named item is the popup's content; the popup's own opened property is read from its
        // parent.
        QTRY_VERIFY(opened("settingsDialog"));
        QTRY_VERIFY(m_window->shows("settingsAccount"));
        settled();
    }
    bool opened(const char* popup)
    {
        QQuickItem* item = m_window->find(popup);
        // Returns false when the item is missing or has no parent.
        return item && item->parent() && item->parent()->property("opened").toBool();
    }
    // The dialog's router view has finished sliding.
    void settled()
    {
        // After the router view stops reporting busy, a further 200 ms pause follows before the
        // caller goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->find("dialogRouterView")->property("busy").toBool(), kWaitMs);
        QTest::qWait(200);
    }
    // The item of that name on the page shown (screens below it on the stack stay in the tree).
    QQuickItem* onTop(const QString& name)
    {
        auto* view = m_window->find("dialogRouterView");
        // Only the router's currentItem is searched, so a page lower on the stack with items of
        // the same name is never matched.
        auto* top = view ? view->property("currentItem").value<QQuickItem*>() : nullptr;
        return StationWindow::findIn(top, name);
    }
    void clickOnTop(const QString& name)
    {
        QQuickItem* item = onTop(name);
        // Fails with the missing item's name as the message.
        QVERIFY2(item, qPrintable(name));
        m_window->click(item);
    }
    // Replaces the text of a field of the page shown, key by key as a user types.
    void typeInto(const QString& field, const QString& text)
    {
        // The named field wraps the text input, which is the child named richTextFieldInput.
        QQuickItem* input = StationWindow::findIn(onTop(field), u"richTextFieldInput"_s);
        QVERIFY2(input, qPrintable(field));
        m_window->click(input);
        // Ctrl+A followed by Backspace clears any earlier text, such as the short password left in
        // newPassword.
        QTest::keyClick(&m_window->window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&m_window->window, Qt::Key_Backspace);
        // Each character is sent through toLatin1, so the text must consist of Latin-1 characters.
        for (const QChar c : text)
            QTest::keyClick(&m_window->window, c.toLatin1());
    }
    QObject* popupViewModel(const char* popup)
    {
        QQuickItem* item = m_window->find(popup);
        // The view model is read from the popup's parent; nullptr when the popup or its parent is
        // absent.
        return item && item->parent() ? item->parent()->property("viewModel").value<QObject*>() : nullptr;
    }
    QString picture()
    {
        const QString path = m_files.filePath(u"ada.png"_s);
        // Writes a 1600×1200 PNG with a pale disc of radius 300 centred at (800, 600).
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(QColor(u"#F2B8A0"_s));
        // The loops cover only the disc's bounding box, 500–1099 by 300–899. For example, (800,
        // 600) is at distance 0 and is painted, while (500, 600) gives 300² = 90000, which is not
        // below 90000, so it keeps the background.
        for (int y = 300; y < 900; ++y)
            for (int x = 500; x < 1100; ++x)
                if ((x - 800) * (x - 800) + (y - 600) * (y - 600) < 300 * 300)
                    image.setPixel(x, y, qRgb(255, 230, 200));
        image.save(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestMedia::use();
        QVERIFY(m_files.isValid());
        QString error;
        // On failure the stack's error text becomes the message.
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        m_stack.exportStationEnvironment();
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
    }
    void cleanup()
    {
        // Diagnostics are printed before anything is torn down, while the units and the log
        // capture still exist.
        if (QTest::currentTestFailed()) {
            for (auto& unit : m_units)
                unit->printEvents();
            if (m_logs)
                m_logs->print();
        }
        m_window.reset();
        m_logs.reset();
        m_units.clear();
    }
    void cleanupTestCase() { QVERIFY(m_stack.stop()); }

    void aParentGoesThroughTheSettings()
    {
        // The address is left unconfirmed, so the account page first shows the verify prompt.
        startWindow(u"en"_s, u"settings@example.cz"_s, false);
        const QString ada = childWithUnit(u"Ada"_s, u"Nursery"_s);
        // Ada's id is not needed later; her card is the one already present on the subjects page.
        Q_UNUSED(ada);
        openSettings();
        QVERIFY(m_window->shows("settingsVersion"));
        m_window->screenshot(u"settings.png"_s);

        // The account with an address not yet confirmed: the red cross and the prompt.
        clickOnTop(u"settingsAccount"_s);
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"accountEmailBox"_s) && onTop(u"accountEmailBox"_s)->isVisible(), kWaitMs);
        settled();
        // Before confirmation, the verify row is visible and the newsletter row is hidden.
        QVERIFY(onTop(u"accountVerifyRow"_s)->isVisible());
        QVERIFY(!onTop(u"accountNewsletterRow"_s)->isVisible());
        QCOMPARE(onTop(u"accountEmailMark"_s)->property("asset").toString(), u"assets/images/ic_red_cross.svg"_s);
        m_window->screenshot(u"settings-account-unverified.png"_s);

        clickOnTop(u"accountVerifyButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_window->shows("emailVerificationDialog") && opened("emailVerificationDialog"), kWaitMs);
        QTest::qWait(300);
        m_window->screenshot(u"settings-verify-email.png"_s);
        m_window->click("verificationButton");
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->shows("emailVerificationDialog"), kWaitMs);
        // The parent follows the mail's link; the backend tells the group.
        QCOMPARE(
            m_stack.control().post(m_stack.backend().controlUrl(u"users/%1/verify_email"_s.arg(m_userId)), {}).status,
            200);
        // The test publishes the group-changed message itself, and the page must then swap the
        // verify row for the newsletter row and show the check mark.
        m_window->services.get<NotificationsService>().publish(FcmMessage::groupChanged());
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"accountNewsletterRow"_s)->isVisible(), kWaitMs);
        QVERIFY(!onTop(u"accountVerifyRow"_s)->isVisible());
        QCOMPARE(
            onTop(u"accountEmailMark"_s)->property("asset").toString(), u"assets/images/ic_subscription_check.svg"_s);
        QTest::qWait(200);
        m_window->screenshot(u"settings-account-verified.png"_s);

        // Change password: a short new password says so under the field.
        clickOnTop(u"accountChangePassword"_s);
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"newPassword"_s), kWaitMs);
        settled();
        // Only the new password is typed, leaving the current and repeat fields empty, and the
        // page must still set an error text under newPassword.
        m_window->click(StationWindow::findIn(onTop(u"newPassword"_s), u"richTextFieldInput"_s));
        for (const QChar c : u"short"_s)
            QTest::keyClick(&m_window->window, c.toLatin1());
        clickOnTop(u"changePasswordButton"_s);
        QTRY_VERIFY(!onTop(u"newPassword"_s)->property("errorText").toString().isEmpty());
        QTest::qWait(200);
        m_window->screenshot(u"settings-change-password-error.png"_s);
        // Right this time: "Done!", and the page closes itself.
        typeInto(u"currentPassword"_s, QLatin1String(PairedAccount::kPassword));
        typeInto(u"newPassword"_s, u"Password-2"_s);
        typeInto(u"repeatPassword"_s, u"Password-2"_s);
        clickOnTop(u"changePasswordButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("changePasswordDone"), kWaitMs);
        QTest::qWait(500);
        m_window->screenshot(u"settings-change-password-done.png"_s);
        // The first button closes the "Done!" dialog, after which the account page must be back on
        // top.
        m_window->click(StationWindow::findIn(m_window->find("changePasswordDone"), u"dialogButton0"_s));
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"accountChangePassword"_s), kWaitMs);
        settled();
        clickOnTop(u"settingsBack"_s);
        settled();

        // The devices: this computer, and the unit online.
        clickOnTop(u"settingsDevices"_s);
        // Card 0 is this computer; the unit's card appears only after the group-changed message
        // below.
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"deviceCard0"_s), kWaitMs);
        // The unit joined from outside: the backend's push tells the group.
        m_window->services.get<NotificationsService>().publish(FcmMessage::groupChanged());
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"deviceCard1"_s), kWaitMs);
        settled();
        QCOMPARE(StationWindow::findIn(onTop(u"deviceCard0"_s), u"deviceCurrent"_s)->isVisible(), true);
        // Polled with a timeout, so the active mark may arrive some time after the card.
        QTRY_COMPARE_WITH_TIMEOUT(
            StationWindow::findIn(onTop(u"deviceCard1"_s), u"deviceActive"_s)->property("asset").toString(),
            u"assets/images/ic_device_active.svg"_s, kWaitMs);
        m_window->screenshot(u"settings-devices.png"_s);
        m_window->click(StationWindow::findIn(onTop(u"deviceCard1"_s), u"deviceRename"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("renameDeviceDialog") && opened("renameDeviceDialog"), kWaitMs);
        QTest::qWait(300);
        m_window->screenshot(u"settings-rename-device.png"_s);
        // Escape closes the rename dialog without renaming the unit.
        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_window->shows("renameDeviceDialog"));
        clickOnTop(u"settingsBack"_s);
        settled();

        // The children: Ada with her unit; a new child with a photo.
        clickOnTop(u"settingsSubjects"_s);
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"subjectCard0"_s), kWaitMs);
        settled();
        m_window->screenshot(u"settings-subjects.png"_s);
        clickOnTop(u"subjectsAdd"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("subjectDetailDialog") && opened("subjectDetailDialog"), kWaitMs);
        QTest::qWait(300);
        m_window->screenshot(u"settings-subject-new.png"_s);
        QObject* detail = popupViewModel("subjectDetailDialog");
        QVERIFY(detail);
        // pickPhoto is called directly on the dialog's view model with a file URL, so no file
        // picker is opened.
        QMetaObject::invokeMethod(detail, "pickPhoto", Q_ARG(QString, QUrl::fromLocalFile(picture()).toString()));
        QTRY_COMPARE(m_window->find("avatarCarousel")->property("currentIndex").toInt(), 4);
        // 1 is Image.Ready, so the picked file has loaded into the photo item.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->find("subjectPhoto")->property("status").toInt(), 1, kWaitMs);
        QTest::qWait(500);
        m_window->screenshot(u"settings-subject-photo.png"_s);
        m_window->click(StationWindow::findIn(m_window->find("subjectNameField"), u"richTextFieldInput"_s));
        for (const QChar c : u"Ben"_s)
            QTest::keyClick(&m_window->window, c.toLatin1());
        m_window->click("subjectSaveButton");
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->shows("subjectDetailDialog"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"subjectCard1"_s), kWaitMs);
        // The repository must list two subjects, Ada and the new Ben, which confirms the save
        // reached it.
        QTRY_COMPARE_WITH_TIMEOUT(
            QCoro::waitFor(m_window->services.get<SubjectsRepository>().getSubjects(m_groupId, true)).value()->size(),
            2, kWaitMs);
        QTest::qWait(1000); // Ben's photo fetched
        m_window->screenshot(u"settings-subjects-saved.png"_s);

        // Ben may go: the confirmation.
        QQuickItem* benCard = nullptr;
        // The order of the cards is not assumed, so Ben's card is found by its name text.
        for (const char* name : { "subjectCard0", "subjectCard1" }) {
            QQuickItem* card = onTop(QLatin1String(name));
            if (StationWindow::findIn(card, u"subjectName"_s)->property("text").toString() == u"Ben"_s)
                benCard = card;
        }
        QVERIFY(benCard);
        m_window->click(StationWindow::findIn(benCard, u"subjectDelete"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("deleteSubjectDialog"), kWaitMs);
        QTest::qWait(300);
        m_window->screenshot(u"settings-subject-delete.png"_s);
        m_window->click(StationWindow::findIn(m_window->find("deleteSubjectDialog"), u"yesButton"_s));
        // Once deletion is confirmed, only one card is left.
        QTRY_VERIFY_WITH_TIMEOUT(!onTop(u"subjectCard1"_s), kWaitMs);

        // Closed and opened again: the page the parent left.
        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_window->shows("settingsDialog"));
        m_window->click("homeMenuButton");
        QTRY_VERIFY(m_window->shows("homeMenu:settings"));
        m_window->click("homeMenu:settings");
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("settingsDialog"), kWaitMs);
        // Reopened from the menu, the dialog shows the subjects page again instead of the main
        // settings page.
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"subjectCard0"_s), kWaitMs);

        // Deleting the account ends on the sign-in choice.
        clickOnTop(u"settingsBack"_s);
        settled();
        clickOnTop(u"settingsAccount"_s);
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"accountDelete"_s), kWaitMs);
        settled();
        clickOnTop(u"accountDelete"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("deleteAccountDialog"), kWaitMs);
        QTest::qWait(300);
        m_window->screenshot(u"settings-delete-account.png"_s);
        m_window->click(StationWindow::findIn(m_window->find("deleteAccountDialog"), u"yesButton"_s));
        // Once the account is deleted, the window leaves home for /auth and the dialog closes.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/auth"_s, kWaitMs);
        QTRY_VERIFY(!m_window->shows("settingsDialog"));
    }

    // An account without an address: the free-user texts, registration and log-in.
    void anAnonymousAccount()
    {
        startAnonymousWindow();
        openSettings();
        clickOnTop(u"settingsAccount"_s);
        QTRY_VERIFY_WITH_TIMEOUT(onTop(u"accountFreeUser"_s) && onTop(u"accountFreeUser"_s)->isVisible(), kWaitMs);
        settled();
        QVERIFY(onTop(u"accountRegister"_s)->isVisible());
        QVERIFY(onTop(u"accountLogin"_s)->isVisible());
        // An account without an address shows neither the verify row nor the newsletter row.
        QVERIFY(!onTop(u"accountVerifyRow"_s)->isVisible());
        QVERIFY(!onTop(u"accountNewsletterRow"_s)->isVisible());
        m_window->screenshot(u"settings-account-anonymous.png"_s);
        clickOnTop(u"accountRegister"_s);
        // Registering leaves the settings dialog for the /account/register route.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/account/register"_s, kWaitMs);
        QTRY_VERIFY(!m_window->shows("settingsDialog"));
    }

    // Hebrew: the settings and the account mirrored.
    void theSettingsInHebrew()
    {
        // The address is confirmed, so the account page shows the newsletter row, which the wait
        // below relies on.
        startWindow(u"he"_s, u"settings-he@example.cz"_s, true);
        openSettings();
        m_window->screenshot(u"settings-rtl.png"_s);
        clickOnTop(u"settingsAccount"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            onTop(u"accountNewsletterRow"_s) && onTop(u"accountNewsletterRow"_s)->isVisible(), kWaitMs);
        settled();
        m_window->screenshot(u"settings-account-rtl.png"_s);
    }
};

// QTEST_MAIN creates the GUI application that the window needs and runs the test slots in order.
QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
