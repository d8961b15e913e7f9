/*
 * Drives the station window's pairing screens end to end against the backend that initTestCase
 * starts once. Each slot builds its own StationWindow, moves its router to the pairing screens
 * and, where a second device is needed, launches a camera unit process whose pairing arguments
 * make it either produce a code or consume one. The order follows the role: a producing unit is
 * started first and its "pairingCode" event typed into the window, while a consuming unit is
 * started only after the window's own code has been read. Outcomes are checked through the
 * router's location, stored preferences and the unit's "paired", "registered" and "ready" events,
 * and zbarimg ties the QR picture to the shown digits.
 */
#include "AccountStack.h"
#include "CameraUnitProcess.h"
#include "StationWindow.h"

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/SignInState.h"
#include "ui/navigation/SettingsRouterConfiguration.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

using Event = CameraUnitProcess::Event;

// Ceiling for every wait that crosses processes (backend, unit, window start-up), in milliseconds.
constexpr int kWaitMs = 30000;
// Name the unit runs under; the accept dialog in creatingACodeAndAcceptingGoesHome must quote it
// verbatim.
const QString kUnitName = QStringLiteral("Nursery phone");

// The empty default means a default Event, which first() returns on timeout, yields an empty text,
// so the size or peer comparison that follows fails with a readable value.
QString field(const Event& event, const char* key)
{
    return QString::fromStdString(event.value(key, ""));
}

// What zbarimg reads in the picture: the texts of the codes it finds, one per line. It warns about
// D-Bus on standard error, which is not read.
QString decodeQr(const QString& picture)
{
    // Only standard output is read and then trimmed, so a single decoded code compares equal to
    // the five digits without its trailing newline.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), QStringLiteral("--raw"), picture });
    // On timeout the returned message can never equal a five-digit code, so the caller's QCOMPARE
    // fails and prints it.
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("zbarimg did not finish");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

// Pairing in the real station window (offscreen) against the development backend, mosquitto and
// camera units: the choice, entering a unit's code, showing a code to a unit and accepting it, the
// refusal, a wrong code, the settings dialog's producer, and the screens in Arabic. Screenshots go
// to screenshots/ in the build tree.
class PairingWindowTest : public QObject {
    Q_OBJECT
private:
    // Holds the backend and the rest of the test environment for the whole run: started in
    // initTestCase, stopped in cleanupTestCase, shared by every slot.
    AccountStack m_stack;

    DevBackendProcess& backend() const { return m_stack.backend(); }
    TestHttpClient control() const { return m_stack.control(); }

    // The unit runs under kUnitName with --script and --end-with-input placed before the
    // role-specific pairing arguments; the process lives as long as the returned pointer.
    std::unique_ptr<CameraUnitProcess> startUnit(const QStringList& pairing) const
    {
        return std::make_unique<CameraUnitProcess>(m_stack.unitArguments(kUnitName)
            + QStringList { QStringLiteral("--script"), QStringLiteral("--end-with-input") } + pairing);
    }
    // Returns the earliest event with this name; the dereference relies on a true waitForEvent
    // meaning events() already holds a match.
    static Event first(CameraUnitProcess& unit, const char* name)
    {
        if (!unit.waitForEvent(name, kWaitMs))
            return Event();
        const auto& all = unit.events();
        return *std::find_if(all.begin(), all.end(), CameraUnitProcess::named(name));
    }

    // The station's first start lands on onboarding; the pairing choice is reached from there.
    static void startOnPairOptions(StationWindow& station)
    {
        // The same wait at the start of each test confirms that the fresh window has finished its
        // start-up routing.
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), QStringLiteral("/onboarding"), kWaitMs);
        station.router().push(QStringLiteral("/pairOptions"));
        // The button being shown is the sign that the pushed screen is in place.
        QTRY_VERIFY(station.shows("enterCodeButton"));
        settle();
    }
    // Lets a push's transition end before a picture is taken or a position read.
    static void settle() { QTest::qWait(700); }
    // A missing digit item adds nothing, so while the producer is still loading the result is
    // shorter than 5 and the size-5 waits keep retrying.
    static QString shownCode(StationWindow& station)
    {
        QString code;
        for (int i = 0; i < 5; ++i) {
            QQuickItem* digit = station.find(qPrintable(QStringLiteral("codeDigit%1").arg(i)));
            code += digit ? digit->property("text").toString() : QString();
        }
        return code;
    }
    // Unlike shownCode this dereferences each found box, so it may only be called while the
    // consumer screen is shown.
    static QStringList enteredDigits(StationWindow& station)
    {
        QStringList digits;
        for (int i = 0; i < 5; ++i)
            digits.append(station.find(qPrintable(QStringLiteral("codeBox%1").arg(i)))->property("text").toString());
        return digits;
    }
    // Key clicks go to the window and reach whichever item has focus, which is why the tests wait
    // for codeBox0's active focus before typing.
    static void typeDigits(StationWindow& station, const QString& digits)
    {
        for (const QChar digit : digits)
            QTest::keyClick(&station.window, digit.toLatin1());
    }
    // Empty when no device id is stored; compared with the "peer" the unit reports after pairing.
    static QString stationId(StationWindow& station)
    {
        return station.stored(PreferenceKeys::deviceId).value_or(QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No desktop keyring here: the private file keeps the credentials, without waiting for one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        // The software Quick backend renders the offscreen window without a GPU, so the
        // screenshots have content.
        qputenv("QT_QUICK_BACKEND", "software");
        // The failure message prints the expected executable path.
        QVERIFY2(
            QFileInfo::exists(CameraUnitProcess::executablePath()), qPrintable(CameraUnitProcess::executablePath()));
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        // Runs before any StationWindow exists, so each window built later sees the exported
        // environment.
        m_stack.exportStationEnvironment();
    }
    void cleanupTestCase() { QVERIFY(m_stack.stop()); }

    // "Enter code" with a unit's code: the fifth digit starts the pairing, which ends at home.
    void enteringAUnitsCodeGoesHome()
    {
        // A producing unit that accepts: it publishes a code and will say yes to the station's
        // request.
        auto unit = startUnit({ QStringLiteral("--pairing-role"), QStringLiteral("producer"),
            QStringLiteral("--pairing-answer"), QStringLiteral("accept") });
        const QString code = field(first(*unit, "pairingCode"), "code");
        // A missing "pairingCode" event gives an empty code and stops the test here.
        QCOMPARE(code.size(), 5);

        StationWindow station(backend().baseUrl().toString());
        startOnPairOptions(station);
        station.screenshot(QStringLiteral("pairing-options.png"));

        station.click("enterCodeButton");
        QTRY_COMPARE(station.router().location(), QStringLiteral("/consumer"));
        QTRY_VERIFY(station.find("codeBox0") && station.find("codeBox0")->hasActiveFocus());
        settle();
        // Two digits first, so the screenshot shows a partly filled row; the comparison checks
        // that each box holds one digit in typing order.
        typeDigits(station, code.left(2));
        QTRY_COMPARE(enteredDigits(station).mid(0, 2), (QStringList { code.mid(0, 1), code.mid(1, 1) }));
        station.screenshot(QStringLiteral("pairing-consumer.png"));

        typeDigits(station, code.mid(2, 2));
        // The timer starts after the fourth digit and before the fifth, so the logged time covers
        // only the request that the fifth digit triggers through to the home screen.
        QElapsedTimer sinceFifthDigit;
        sinceFifthDigit.start();
        typeDigits(station, code.right(1));
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), QStringLiteral("/home"), kWaitMs);
        qInfo("From the fifth digit to /home: %lld ms", sinceFifthDigit.elapsed());

        // The unit's peer must be this station's stored device id, which shows that the two sides
        // paired with each other.
        QCOMPARE(field(first(*unit, "paired"), "peer"), stationId(station));
        QVERIFY(station.stored(PreferenceKeys::user).has_value());
        QVERIFY(unit->waitForEvent("ready"));
    }

    // "Create code": the boxes and the QR picture show the same code; a unit enters it and the
    // user accepts; the station goes home.
    void creatingACodeAndAcceptingGoesHome()
    {
        StationWindow station(backend().baseUrl().toString());
        startOnPairOptions(station);
        station.click("createCodeButton");
        QTRY_COMPARE(station.router().location(), QStringLiteral("/producer"));
        // Waits for the backend's code to fill all five digit items before reading it once.
        QTRY_COMPARE_WITH_TIMEOUT(shownCode(station).size(), 5, kWaitMs);
        const QString code = shownCode(station);
        // The overlay must be gone and the transition settled, or the screenshot could cover the
        // QR code and zbarimg would fail to read it.
        QTRY_VERIFY(!station.shows("loadingOverlay"));
        settle();
        station.screenshot(QStringLiteral("pairing-producer.png"));
        // The directory macro is joined with the file name into one literal, the same path that
        // screenshot() writes in the build tree.
        QCOMPARE(decodeQr(QStringLiteral(WIMSY_SCREENSHOT_DIR "/pairing-producer.png")), code);

        // A consuming unit typing the station's code; its request brings up the accept dialog
        // checked below.
        auto unit = startUnit(
            { QStringLiteral("--pairing-role"), QStringLiteral("consumer"), QStringLiteral("--pairing-code"), code });
        QTRY_VERIFY_WITH_TIMEOUT(station.shows("dialogButton0"), kWaitMs);
        QCOMPARE(station.find("dialogMessage")->property("text").toString(),
            QStringLiteral("Do you want to pair with device ") + kUnitName + QLatin1Char('?'));
        settle();
        station.screenshot(QStringLiteral("pairing-request.png"));
        QCOMPARE(station.find("dialogButton0")->property("text").toString(), QStringLiteral("Accept"));
        QCOMPARE(station.find("dialogButton1")->property("text").toString(), QStringLiteral("Decline"));

        // The first dialog button is "Accept", as checked just above.
        station.click("dialogButton0");
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), QStringLiteral("/home"), kWaitMs);
        QCOMPARE(field(first(*unit, "paired"), "peer"), stationId(station));
        QVERIFY(station.stored(PreferenceKeys::user).has_value());
        QVERIFY(unit->waitForEvent("ready"));
    }

    // The unit's user declines: the station says so, and "OK" returns to the sign-in choice.
    void aDeclinedRequestReturnsToTheSignInChoice()
    {
        auto unit = startUnit({ QStringLiteral("--pairing-role"), QStringLiteral("producer"),
            QStringLiteral("--pairing-answer"), QStringLiteral("decline") });
        const QString code = field(first(*unit, "pairingCode"), "code");
        StationWindow station(backend().baseUrl().toString());
        startOnPairOptions(station);
        station.click("enterCodeButton");
        QTRY_VERIFY(station.find("codeBox0") && station.find("codeBox0")->hasActiveFocus());
        // All five digits at once; the fifth sends the request, after which the unit declines.
        typeDigits(station, code);
        // Waiting for the other device's answer: the back arrow stays usable above the veil.
        QTRY_VERIFY(station.shows("loadingMessage"));
        QCOMPARE(station.find("loadingMessage")->property("text").toString(), QStringLiteral("Confirming pairing..."));
        station.screenshot(QStringLiteral("pairing-consumer-waiting.png"));
        QTRY_VERIFY_WITH_TIMEOUT(station.shows("dialogButton0"), kWaitMs);
        QCOMPARE(station.find("dialogMessage")->property("text").toString(),
            QStringLiteral("The pairing request was declined."));
        settle();
        station.screenshot(QStringLiteral("pairing-declined.png"));
        station.click("dialogButton0");
        // After the refusal the station returns to /auth and stores no user.
        QTRY_COMPARE(station.router().location(), QStringLiteral("/auth"));
        QVERIFY(!station.stored(PreferenceKeys::user).has_value());
    }

    // A code the backend does not know: its text, and the digits stay for correcting.
    void aWrongCodeShowsTheBackendsTextAndKeepsTheDigits()
    {
        StationWindow station(backend().baseUrl().toString());
        startOnPairOptions(station);
        station.click("enterCodeButton");
        QTRY_VERIFY(station.find("codeBox0") && station.find("codeBox0")->hasActiveFocus());
        // A code the backend does not know.
        typeDigits(station, QStringLiteral("99999"));
        QTRY_VERIFY_WITH_TIMEOUT(station.shows("dialogButton0"), kWaitMs);
        QCOMPARE(station.find("dialogTitle")->property("text").toString(), QStringLiteral("Pairing code not found."));
        // All five boxes still hold "9", so the user can correct the code instead of retyping it.
        QCOMPARE(enteredDigits(station), QStringList(5, QStringLiteral("9")));
        station.click("dialogButton0");
        QTRY_VERIFY(!station.shows("dialogButton0"));
        // Dismissing the error must leave neither overlay nor navigation change behind.
        QVERIFY(!station.shows("loadingOverlay"));
        QCOMPARE(station.router().location(), QStringLiteral("/consumer"));
    }

    // A signed-in user adds a device from the settings dialog: the producer there closes with true.
    void theSettingsProducerReturnsTrueToTheDevices()
    {
        StationWindow station(backend().baseUrl().toString());
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), QStringLiteral("/onboarding"), kWaitMs);
        // The address uses the first eight characters of this window's device id, so windows with
        // different ids get different accounts.
        const QString email = QStringLiteral("settings-%1@example.org").arg(stationId(station).left(8));
        // Creates the account through the backend's control endpoint, without the sign-up screens.
        control().post(backend().controlUrl(QStringLiteral("accounts")),
            QJsonDocument(QJsonObject { { QStringLiteral("email"), email },
                              { QStringLiteral("password"), QStringLiteral("Pass-word-1") } })
                .toJson());
        auto& registry = ServiceRegistry::instance();
        const auto signedIn = QCoro::waitFor(
            registry.get<UserRepository>().login(stationId(station), email, QStringLiteral("Pass-word-1")));
        QVERIFY2(signedIn.isSuccess(), qPrintable(signedIn.exceptionText()));
        // Marks the station signed in while the main router stays on /onboarding, as the check
        // near the end shows.
        registry.get<SignInState>().setIsLoggedIn(true);

        // The pointer owns the dialog, which is destroyed when the test function returns.
        const std::unique_ptr<QObject> dialog = station.openSettingsDialog();
        QVERIFY(dialog);
        // The devices screen opens the producer over the settings' first screen.
        Router& router = *registry.get<SettingsRouterConfiguration>().router();
        // Starting at "/" gives the producer a screen to return to, which the check after the
        // result expects.
        QCoro::waitFor(router.goTo(QStringLiteral("/")));
        std::optional<QVariant> result;
        // The coroutine writes into result by reference; it is started by the call below and
        // completes only when the producer screen closes with a value.
        auto pushed = [&]() -> QCoro::Task<void> {
            result = co_await router.pushForResult(QStringLiteral("/settings/producer"));
        };
        // The task is kept in waiting for the rest of the test so the pending pushForResult can
        // still complete.
        auto waiting = pushed();
        QTRY_COMPARE_WITH_TIMEOUT(shownCode(station).size(), 5, kWaitMs);
        QCOMPARE(router.location(), QStringLiteral("/settings/producer"));
        QTRY_VERIFY(!station.shows("loadingOverlay"));
        settle();
        station.screenshot(QStringLiteral("pairing-producer-settings.png"));

        // The unit is started with the settings producer's code, read again from the same digit
        // items.
        auto unit = startUnit({ QStringLiteral("--pairing-role"), QStringLiteral("consumer"),
            QStringLiteral("--pairing-code"), shownCode(station) });
        QTRY_VERIFY_WITH_TIMEOUT(station.shows("dialogButton0"), kWaitMs);
        station.click("dialogButton0");
        // The producer must close with exactly true, return its router to "/" and leave the main
        // window's router untouched.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), kWaitMs);
        QCOMPARE(*result, QVariant(true));
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(station.router().location(), QStringLiteral("/onboarding"));
        // The unit registered into the signed-in user's group, so the device joined that account.
        QCOMPARE(field(first(*unit, "registered"), "groupId"), signedIn.value()->groupUUID);
        QVERIFY(unit->waitForEvent("ready"));
    }

    // Arabic: the screens mirror (the back arrow on the right), the code and its boxes do not.
    void screensInArabic()
    {
        // The second argument chooses the language the window starts with.
        StationWindow station(backend().baseUrl().toString(), QStringLiteral("ar"));
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), QStringLiteral("/onboarding"), kWaitMs);
        // Goes straight to the producer from onboarding, without the pairing choice.
        station.router().push(QStringLiteral("/producer"));
        QTRY_COMPARE_WITH_TIMEOUT(shownCode(station).size(), 5, kWaitMs);
        QTRY_VERIFY(!station.shows("loadingOverlay"));
        settle();
        station.screenshot(QStringLiteral("pairing-producer-rtl.png"));
        QCOMPARE(decodeQr(QStringLiteral(WIMSY_SCREENSHOT_DIR "/pairing-producer-rtl.png")), shownCode(station));
        // Scene x of an item's top-left corner; each named item must exist, as find() is
        // dereferenced.
        const auto sceneX = [&](const char* name) { return station.find(name)->mapToScene(QPointF(0, 0)).x(); };
        // Even in a right-to-left layout the first digit stays left of the fifth, so the code
        // reads the same.
        QVERIFY(sceneX("codeDigit0") < sceneX("codeDigit4"));
        // The mirrored back arrow must sit in the right half of the window.
        QVERIFY(sceneX("backButton") > station.window.width() / 2);

        station.router().go(QStringLiteral("/consumer"));
        QTRY_VERIFY(station.find("codeBox0") && station.find("codeBox0")->hasActiveFocus());
        settle();
        typeDigits(station, QStringLiteral("12"));
        // Waiting on the first box confirms the key clicks reached the mirrored screen before the
        // screenshot.
        QTRY_COMPARE(enteredDigits(station).first(), QStringLiteral("1"));
        station.screenshot(QStringLiteral("pairing-consumer-rtl.png"));
        QVERIFY(sceneX("codeBox0") < sceneX("codeBox4"));
        QVERIFY(sceneX("backButton") > station.window.width() / 2);
    }
};

// Creates the application and runs the private slots in declaration order; the .moc include
// supplies the meta-object code for the class declared in this file.
QTEST_MAIN(PairingWindowTest)
#include "PairingWindowTest.moc"
