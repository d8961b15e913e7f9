/*
 * End-to-end tests that drive the station's real window against a development backend process
 * started once in initTestCase, which also exports the backend's CA file and API key. Each test
 * builds a fresh StationWindow whose preference store onboardingFinished prepares, so the window
 * opens on the "/auth" choice. The tests click and type through the sign-in, registration,
 * password-reset and right-to-left login screens. They check router locations, field errors and
 * screenshots, and ask the backend's control URLs for accounts and mails. The helpers wait for the
 * router view to stop being busy before typing, because a screen that is still sliding in takes no
 * input.
 */
#include "DevBackendProcess.h"
#include "StationWindow.h"
#include "TestHttpClient.h"

#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/SignInState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Shared by createAccount and the typed forms, so an account made on the backend can be signed in
// with exactly what the test types; at 13 characters it passes the minimum length of 8 that the
// login form enforces.
const QString kPassword = u"Secret-pass-1"_s;

// A station that has shown onboarding before, so it starts on the sign-in choice.
void onboardingFinished(PreferenceStore& store)
{
    // QCoro::waitFor blocks until the asynchronous write completes, so the flag is already in the
    // store when this callback returns.
    QCoro::waitFor(store.setBool(PreferenceKeys::hasFinishedOnboarding, true));
}

} // namespace

// Qt Test runs the private slots in declaration order on one object, so the single m_backend
// serves all four tests; accounts created by one test remain for the later ones, and each test
// uses a different address.
class SignInWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void signsInFromTheChoice();
    void registersAndSaysSo();
    void resetSendsTheMailAndReturns();
    void hebrewLoginIsMirrored();

private:
    // The text field inside a RichTextField.
    static QQuickItem* input(StationWindow& station, const char* field)
    {
        // Finds the field by object name, then the inner item named richTextFieldInput, which
        // receives clicks and focus.
        return StationWindow::findIn(station.find(field), u"richTextFieldInput"_s);
    }
    static void typeInto(StationWindow& station, const char* field, const QString& text)
    {
        // Clicking focuses the input, then Ctrl+A and Delete clear earlier text, so a second call
        // replaces rather than appends (signsInFromTheChoice retypes "window" as a full address).
        station.click(input(station, field));
        station.key(Qt::Key_A, Qt::ControlModifier);
        station.key(Qt::Key_Delete);
        // Each character is sent as a key click of its Latin-1 code; every string typed in these
        // tests is ASCII.
        for (const QChar character : text)
            QTest::keyClick(&station.window, character.toLatin1());
    }
    static QString errorUnder(StationWindow& station, const char* field)
    {
        QQuickItem* error = StationWindow::findIn(station.find(field), u"richTextFieldError"_s);
        // An error item that exists but is hidden counts as no error, so callers compare with an
        // empty QString to assert that a field is valid.
        return error && error->isVisible() ? error->property("text").toString() : QString();
    }
    // Waits until the screens have stopped moving (a pushed screen slides in, and takes no input
    // until it is in place).
    static void settle(StationWindow& station)
    {
        // Polls with Qt Test's default timeout and fails the calling test if the router view stays
        // busy.
        QTRY_VERIFY(!station.find("rootRouterView")->property("busy").toBool());
    }
    // Starts the station and walks from the sign-in choice to the login screen.
    static void openLogin(StationWindow& station)
    {
        // The window's first route may take longer than the QTRY default, so up to 30000 ms are
        // allowed to reach "/auth".
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/auth"_s, 30000);
        QTRY_VERIFY(station.shows("signIn"));
        station.click("signIn");
        QTRY_COMPARE(station.router().location(), u"/login"_s);
        QTRY_VERIFY(station.shows("loginButton"));
        settle(station);
    }

    // Creates the account directly through the backend's control "accounts" endpoint, with the
    // body {"email": email, "password": kPassword}, so a test can sign in without registering
    // first.
    void createAccount(const QString& email)
    {
        const QJsonObject body { { u"email"_s, email }, { u"password"_s, kPassword } };
        TestHttpClient(m_backend->sslConfiguration())
            .post(m_backend->controlUrl(u"accounts"_s), QJsonDocument(body).toJson());
    }

    // Created in initTestCase and kept for the whole run; tests read its base URL, control URLs
    // and TLS configuration.
    std::unique_ptr<DevBackendProcess> m_backend;
};

void SignInWindowTest::initTestCase()
{
    // No desktop keyring here: the private file keeps the credentials, without waiting for one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    // Software rendering of Qt Quick needs no GPU.
    qputenv("QT_QUICK_BACKEND", "software");
    m_backend = std::make_unique<DevBackendProcess>();
    QString error;
    QVERIFY2(m_backend->start(&error), qPrintable(error));
    // Exported only after start succeeds, because the CA file and key come from the running
    // backend, and before any test constructs a StationWindow.
    qputenv("WIMSY_CA_FILE", m_backend->certificates()->caCertificateFile().toUtf8());
    qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
}

// "/auth" → "Sign in" → a form with mistakes shows them under the fields → corrected → "Login" →
// "/home", signed in.
void SignInWindowTest::signsInFromTheChoice()
{
    // The account must exist before the corrected form is submitted.
    createAccount(u"window@example.cz"_s);
    StationWindow station(m_backend->baseUrl().toString(), u"en"_s, onboardingFinished);
    QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/auth"_s, 30000);
    QTRY_VERIFY(station.shows("signIn"));
    QVERIFY(station.shows("appStoreBadge"));
    QVERIFY(station.shows("googlePlayBadge"));
    station.screenshot(u"sign-in-auth.png"_s);

    station.click("signIn");
    QTRY_COMPARE(station.router().location(), u"/login"_s);
    QTRY_VERIFY(station.shows("loginButton"));
    settle(station);
    // Two mistakes at once: "window" has no @, and "1234" is 4 characters, below the minimum of 8.
    typeInto(station, "loginEmail", u"window"_s);
    typeInto(station, "loginPassword", u"1234"_s);
    station.click("loginButton");
    // QTRY waits for the click to be processed; once the email error shows, the password error is
    // already there, so a plain QCOMPARE follows.
    QTRY_COMPARE(errorUnder(station, "loginEmail"), u"The email you entered is not in the correct format."_s);
    QCOMPARE(errorUnder(station, "loginPassword"), u"Too short, the minimum length is 8"_s);
    station.screenshot(u"sign-in-login.png"_s);

    typeInto(station, "loginEmail", u"window@example.cz"_s);
    typeInto(station, "loginPassword", kPassword);
    // Retyping valid values clears both messages before the button is pressed again.
    QCOMPARE(errorUnder(station, "loginEmail"), QString());
    QCOMPARE(errorUnder(station, "loginPassword"), QString());
    station.click("loginButton");
    QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/home"_s, 15000);
    // isLoggedIn is optional; comparing with std::optional(true) also fails while the state is
    // still unknown.
    QCOMPARE(ServiceRegistry::instance().get<SignInState>().isLoggedIn(), std::optional(true));
    QVERIFY(station.stored(PreferenceKeys::user).has_value());
}

// Registered, the station says so; once the user has read it, home.
void SignInWindowTest::registersAndSaysSo()
{
    StationWindow station(m_backend->baseUrl().toString(), u"en"_s, onboardingFinished);
    openLogin(station);
    station.click("loginRegisterLink");
    QTRY_COMPARE(station.router().location(), u"/register"_s);
    QTRY_VERIFY(station.shows("registerButton"));
    settle(station);
    typeInto(station, "registerEmail", u"registered@example.cz"_s);
    typeInto(station, "registerPassword", kPassword);
    // A different repeat password shows the mismatch as soon as it is typed, without pressing the
    // button.
    typeInto(station, "registerRepeatPassword", u"Secret-pass-2"_s);
    QCOMPARE(errorUnder(station, "registerRepeatPassword"), u"Passwords don't match."_s);
    station.screenshot(u"sign-in-register.png"_s);

    typeInto(station, "registerRepeatPassword", kPassword);
    station.click("registerNewsletter");
    station.click("registerButton");
    // Registration waits on the backend, hence 15000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(station.shows("dialogTitle"), 15000);
    QCOMPARE(station.find("dialogTitle")->property("text").toString(), u"Get Started!🔥"_s);
    // The dialog sits over the register screen; the route changes to "/home" only after its button
    // is pressed.
    QCOMPARE(station.router().location(), u"/register"_s);
    QTest::qWait(500);
    station.screenshot(u"sign-in-registered.png"_s);
    station.click("dialogButton0");
    QTRY_COMPARE(station.router().location(), u"/home"_s);
}

// Sent, the window's message bar says so and the screen goes back to the login.
void SignInWindowTest::resetSendsTheMailAndReturns()
{
    // The reset is requested for an address the backend already holds.
    createAccount(u"forgot@example.cz"_s);
    StationWindow station(m_backend->baseUrl().toString(), u"en"_s, onboardingFinished);
    openLogin(station);
    station.click("forgotPassword");
    QTRY_COMPARE(station.router().location(), u"/resetPassword"_s);
    QTRY_VERIFY(station.shows("resetButton"));
    settle(station);
    typeInto(station, "resetEmail", u"forgot@example.cz"_s);
    station.screenshot(u"sign-in-reset.png"_s);

    station.click("resetButton");
    // After the request is sent, the screen returns to "/login" by itself.
    QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/login"_s, 15000);
    QTRY_VERIFY(station.shows("mainMessageBar"));
    settle(station);
    QCOMPARE(StationWindow::findIn(station.find("mainMessageBar"), u"messageBarText"_s)->property("text").toString(),
        u"Your request was successfully sent. Please check your email and follow the instructions in the email."_s);
    QTest::qWait(400);
    station.screenshot(u"sign-in-reset-sent.png"_s);
    const QJsonArray mails
        = TestHttpClient(m_backend->sslConfiguration()).get(m_backend->controlUrl(u"mails"_s)).json().array();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails[0][u"email"_s].toString(), u"forgot@example.cz"_s);
}

// Hebrew reads right to left: the back arrow and the fields' icons change sides.
void SignInWindowTest::hebrewLoginIsMirrored()
{
    StationWindow station(m_backend->baseUrl().toString(), u"he"_s, onboardingFinished);
    openLogin(station);
    // Submitting the empty form makes the email error appear, which shows the mirrored screen is
    // laid out and reacting.
    station.click("loginButton");
    QTRY_VERIFY(!errorUnder(station, "loginEmail").isEmpty());
    QQuickItem* back = StationWindow::findIn(station.find("route:/login"), u"accountPageBack"_s);
    QVERIFY(back && back->isVisible());
    // In a right-to-left layout, the back arrow's left edge lies in the right half of the window.
    QVERIFY(back->mapToScene(QPointF(0, 0)).x() > station.window.width() / 2);
    QQuickItem* icon = StationWindow::findIn(station.find("loginEmail"), u"richTextFieldIcon"_s);
    QQuickItem* field = input(station, "loginEmail");
    // The icon starts to the right of the input's horizontal centre, on the mirrored side.
    QVERIFY(icon->mapToScene(QPointF(0, 0)).x() > field->mapToScene(QPointF(field->width() / 2, 0)).x());
    QTest::qWait(300);
    station.screenshot(u"sign-in-login-rtl.png"_s);
}

QTEST_MAIN(SignInWindowTest)
#include "SignInWindowTest.moc"
