/*
 * Integration tests that drive the login, registration and password-reset view models against a
 * development backend process, which is started once in initTestCase and shared by most tests.
 * Each test wraps the backend in a SignInStation, types into the view model through its change
 * handlers, starts the action, and then waits up to 15 seconds for a success signal or a published
 * error. It then checks the view model's fields, the requests the station recorded, the stored
 * session and the log. Each test uses its own e-mail address, because accounts persist on the
 * shared backend.
 */
#include "DevBackendProcess.h"
#include "FakeRepositories.h"
#include "SignInStation.h"

#include "backend/storage/PreferenceKeys.h"
#include "core/exceptions/LoginError.h"
#include "core/exceptions/NoInternetException.h"
#include "core/exceptions/RegisterError.h"
#include "core/exceptions/ResetPasswordError.h"
#include "features/account/LoginViewModel.h"
#include "features/account/RegisterViewModel.h"
#include "features/account/ResetPasswordViewModel.h"
#include "ui/dialogs/ErrorMessage.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The failure a view model published last, or none.
template <typename ViewModel> ExceptionPtr published(const ViewModel& viewModel)
{
    return viewModel.latestError();
}

template <typename Expected> bool is(const ExceptionPtr& exception)
{
    // dynamic_cast of a null pointer yields null, so a missing exception counts as false; a
    // subclass of Expected counts as true.
    return dynamic_cast<const Expected*>(exception.get()) != nullptr;
}

void fillLogin(LoginViewModel& viewModel, const QString& email, const QString& password)
{
    // Input goes through the change handlers, as typing into the form would, so whatever the view
    // model does with typed text applies here too.
    viewModel.emailChanged(email);
    viewModel.passwordChanged(password);
}

void fillRegister(RegisterViewModel& viewModel, const QString& email, const QString& password)
{
    viewModel.emailChanged(email);
    viewModel.passwordChanged(password);
    // The same password goes into both fields, so the repeat-password check matches.
    viewModel.repeatPasswordChanged(password);
}

} // namespace

class SignInFlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loginSignsIn();
    void wrongPasswordKeepsTheStoredSession();
    void stoppedBackendIsNoConnection();
    void registerSignsIn();
    void existingEmailFailsRegistration();
    void anonymousAccountIsUpgraded();
    void resetSendsTheMail_data();
    void resetSendsTheMail();
    void resetOfUnknownEmailFails();
    void resetPressedTwiceSendsOneMail();
    void failingPushTokenStillSignsIn();

private:
    // Shared by every test except stoppedBackendIsNoConnection, which needs a backend it can stop.
    std::unique_ptr<DevBackendProcess> m_backend;
};

void SignInFlowTest::initTestCase()
{
    m_backend = std::make_unique<DevBackendProcess>();
    QString error;
    // If initTestCase fails, Qt Test runs none of the test functions, and the backend's start
    // error is shown.
    QVERIFY2(m_backend->start(&error), qPrintable(error));
}

// The address as typed (spaces around it) signs in; the session is stored and marked signed in.
void SignInFlowTest::loginSignsIn()
{
    SignInStation station(*m_backend);
    station.createAccount(u"login@example.cz"_s);
    LoginViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &LoginViewModel::authEvent);
    fillLogin(viewModel, u" login@example.cz "_s, SignInStation::password);
    viewModel.login();
    // loading is checked before the event loop runs, so it must already be true synchronously
    // inside login().
    QVERIFY(viewModel.loading());
    // Processes events until the count reaches 1, or fails after 15000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 15000);
    QVERIFY(!viewModel.loading());
    QVERIFY(!published(viewModel));
    QCOMPARE(station.signInState->isLoggedIn(), std::optional(true));
    QCOMPARE(station.storedUser()->email, u"login@example.cz"_s);
    const auto logins = station.requests(u"users/login"_s);
    QCOMPARE(logins.size(), 1);
    // The body carries the address without the spaces typed at the fill step, so the address was
    // trimmed before it was sent.
    QCOMPARE(logins[0].value(u"body"_s).toObject().value(u"username"_s).toString(), u"login@example.cz"_s);
}

// A wrong password is the form's failure: the fields stay, and the anonymous session stored on this
// installation is neither renewed nor ended.
void SignInFlowTest::wrongPasswordKeepsTheStoredSession()
{
    SignInStation station(*m_backend);
    station.createAccount(u"wrong@example.cz"_s);
    // The anonymous session is stored first, so the checks below can prove the failed login left
    // it untouched.
    const UserResponse anonymous = station.signInAnonymously();
    LoginViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &LoginViewModel::authEvent);
    fillLogin(viewModel, u"wrong@example.cz"_s, u"not-the-password"_s);
    viewModel.login();
    QTRY_VERIFY_WITH_TIMEOUT(published(viewModel), 15000);
    QVERIFY2(is<LoginError>(published(viewModel)), qPrintable(published(viewModel)->text()));
    QCOMPARE(errorMessage(*published(viewModel)), u"Login has failed. Please check your credentials and try again."_s);
    // Polled separately, since loading need not drop in the same event that publishes the error.
    QTRY_VERIFY(!viewModel.loading());
    QCOMPARE(signedIn.count(), 0);
    QCOMPARE(viewModel.email(), u"wrong@example.cz"_s);
    QCOMPARE(viewModel.password(), u"not-the-password"_s);
    QCOMPARE(station.requests(u"users/login"_s).size(), 1);
    // No refresh_token request was made, so the stored anonymous token was not renewed.
    QCOMPARE(station.requests(u"refresh_token"_s).size(), 0);
    QCOMPARE(station.http->get(PreferenceKeys::refreshToken), std::optional(anonymous.token.refreshToken));
    QCOMPARE(station.storedUser()->appUserUUID, anonymous.appUserUUID);
    QVERIFY(station.http->logged(u"Login failed: "_s));
}

void SignInFlowTest::stoppedBackendIsNoConnection()
{
    // A private backend, because stopping m_backend would break every later test.
    DevBackendProcess backend;
    QString error;
    QVERIFY2(backend.start(&error), qPrintable(error));
    SignInStation station(backend);
    // One successful call before the stop shows the station could reach the backend, so the later
    // failure comes from the stop itself.
    QVERIFY(QCoro::waitFor(station.devices->getDeviceId()).isSuccess());
    QVERIFY(backend.stop());
    LoginViewModel viewModel;
    fillLogin(viewModel, u"gone@example.cz"_s, SignInStation::password);
    viewModel.login();
    QTRY_VERIFY_WITH_TIMEOUT(published(viewModel), 15000);
    QVERIFY2(is<NoInternetException>(published(viewModel)), qPrintable(published(viewModel)->text()));
    QCOMPARE(errorMessage(*published(viewModel)),
        u"Your device is not connected to the Internet. Please check the connection."_s);
    QTRY_VERIFY(!viewModel.loading());
}

void SignInFlowTest::registerSignsIn()
{
    SignInStation station(*m_backend);
    RegisterViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &RegisterViewModel::authEvent);
    fillRegister(viewModel, u"new@example.cz"_s, SignInStation::password);
    // Checked below as isNewsletterAllowed in the request body.
    viewModel.newsletterChanged(true);
    viewModel.registerUser();
    QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 15000);
    QVERIFY(!published(viewModel));
    QCOMPARE(station.signInState->isLoggedIn(), std::optional(true));
    QCOMPARE(station.storedUser()->email, u"new@example.cz"_s);
    const auto registrations = station.requests(u"users/register/free"_s);
    QCOMPARE(registrations.size(), 1);
    QCOMPARE(registrations[0].value(u"body"_s).toObject().value(u"isNewsletterAllowed"_s).toBool(), true);
}

// The overlay goes with the failure, so the form can be used again.
void SignInFlowTest::existingEmailFailsRegistration()
{
    SignInStation station(*m_backend);
    station.createAccount(u"taken@example.cz"_s);
    RegisterViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &RegisterViewModel::authEvent);
    QSignalSpy loading(&viewModel, &RegisterViewModel::loadingChanged);
    fillRegister(viewModel, u"taken@example.cz"_s, SignInStation::password);
    viewModel.registerUser();
    QTRY_VERIFY_WITH_TIMEOUT(published(viewModel), 15000);
    QVERIFY2(is<RegisterError>(published(viewModel)), qPrintable(published(viewModel)->text()));
    QCOMPARE(errorMessage(*published(viewModel)), u"Registration has failed or user already exists."_s);
    QTRY_VERIFY(!viewModel.loading());
    // Two changes: on when registration starts and off with the failure. A single change would
    // mean the overlay stayed up.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(signedIn.count(), 0);
    // nullopt rather than false: the failed registration recorded no sign-in state at all.
    QCOMPARE(station.signInState->isLoggedIn(), std::nullopt);
    QVERIFY(station.http->logged(u"Register failed: "_s));
}

// An installation signed in anonymously (after pairing) keeps its account and gets the address.
void SignInFlowTest::anonymousAccountIsUpgraded()
{
    SignInStation station(*m_backend);
    const UserResponse anonymous = station.signInAnonymously();
    RegisterViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &RegisterViewModel::authEvent);
    fillRegister(viewModel, u"upgraded@example.cz"_s, SignInStation::password);
    viewModel.registerUser();
    QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 15000);
    QCOMPARE(station.requests(u"users/upgrade_anonymous"_s).size(), 1);
    QCOMPARE(station.requests(u"users/register/free"_s).size(), 0);
    QCOMPARE(station.storedUser()->appUserUUID, anonymous.appUserUUID);
    QCOMPARE(station.storedUser()->email, u"upgraded@example.cz"_s);
}

void SignInFlowTest::resetSendsTheMail_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("lang");
    // cs_CZ expects lang cs; a bare "de" and no locale at all both expect en.
    QTest::newRow("language and country") << u"cs_CZ"_s << u"cs"_s;
    QTest::newRow("two characters") << u"de"_s << u"en"_s;
    QTest::newRow("none") << QString() << u"en"_s;
}

// Sent, the screen is told so; the mail goes to the address in the platform's language.
void SignInFlowTest::resetSendsTheMail()
{
    QFETCH(QString, localeName);
    QFETCH(QString, lang);
    // localeName is what the station reports as the platform's locale.
    SignInStation station(*m_backend, localeName);
    const QString email
        = u"reset-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u"@example.cz"_s;
    station.createAccount(email);
    ResetPasswordViewModel viewModel;
    QSignalSpy done(&viewModel, &ResetPasswordViewModel::resetDone);
    viewModel.emailChanged(email);
    viewModel.resetPasword();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    QVERIFY(!published(viewModel));
    bool found = false;
    // mails() can hold mails from other tests, so only mails to this address are checked. found
    // makes sure at least one of them exists.
    for (const QJsonValue& mail : station.mails()) {
        if (mail[u"email"_s].toString() == email) {
            QCOMPARE(mail[u"kind"_s].toString(), u"reset_password"_s);
            QCOMPARE(mail[u"lang"_s].toString(), lang);
            found = true;
        }
    }
    QVERIFY(found);
}

void SignInFlowTest::resetOfUnknownEmailFails()
{
    SignInStation station(*m_backend);
    ResetPasswordViewModel viewModel;
    QSignalSpy done(&viewModel, &ResetPasswordViewModel::resetDone);
    viewModel.emailChanged(u"nobody@example.cz"_s);
    viewModel.resetPasword();
    QTRY_VERIFY_WITH_TIMEOUT(published(viewModel), 15000);
    QVERIFY2(is<ResetPasswordError>(published(viewModel)), qPrintable(published(viewModel)->text()));
    QCOMPARE(errorMessage(*published(viewModel)), u"Unable to reset the password. User not found."_s);
    QCOMPARE(done.count(), 0);
    QVERIFY(station.http->logged(u"Login failed: "_s));
}

// While the request is on its way the button waits: a second press sends no second mail.
void SignInFlowTest::resetPressedTwiceSendsOneMail()
{
    SignInStation station(*m_backend);
    station.createAccount(u"twice@example.cz"_s);
    ResetPasswordViewModel viewModel;
    QSignalSpy done(&viewModel, &ResetPasswordViewModel::resetDone);
    viewModel.emailChanged(u"twice@example.cz"_s);
    viewModel.resetPasword();
    // The second press happens while the first request is still loading.
    QVERIFY(viewModel.loading());
    viewModel.resetPasword();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    QTRY_VERIFY(!viewModel.loading());
    // Only one reset_password request reached the backend for the two presses.
    QCOMPARE(station.requests(u"users/reset_password"_s).size(), 1);
}

// The push token cannot be handed over: the sign-in still completes (the session is stored), and
// the failure is logged.
void SignInFlowTest::failingPushTokenStillSignsIn()
{
    SignInStation station(*m_backend);
    CallLog calls;
    calls.failing.append(u"updateFCMToken push-token-1"_s);
    auto& registry = ServiceRegistry::instance();
    registry.unregister<NotificationsRepository>();
    // The repository is swapped before the view model is created, so the login picks up the fake.
    registry.registerSingletonSafe<NotificationsRepository>(std::make_shared<FakeNotificationsRepository>(calls));
    // A stored push token gives the sign-in something to hand over; its value matches the failing
    // step above.
    station.http->put(PreferenceKeys::fcmToken, u"push-token-1"_s);
    station.createAccount(u"push@example.cz"_s);
    LoginViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &LoginViewModel::authEvent);
    fillLogin(viewModel, u"push@example.cz"_s, SignInStation::password);
    viewModel.login();
    QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 15000);
    QVERIFY(!published(viewModel));
    QCOMPARE(calls.steps, QStringList { u"updateFCMToken push-token-1"_s });
    // Exactly one error entry, so the failure was logged once and not repeated.
    QCOMPARE(station.http->logs->count(LogLevel::error, u"Update push token failed: "_s), 1);
    QCOMPARE(station.signInState->isLoggedIn(), std::optional(true));
}

// QTEST_MAIN supplies main(). The .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(SignInFlowTest)
#include "SignInFlowTest.moc"
