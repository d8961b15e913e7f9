/*
 * Integration test that starts a development backend process, builds the splash screen's view
 * model over real repositories, and checks where start-up sends the user. Splash wires the pieces
 * together: one HttpFixture's client and store, one storage repository, and one SignInState shared
 * by the router and ChooseStartScreenUseCase. decide() runs loadSettings and waits for either a
 * navigation or a failure. Both tests put the backend's CA file and API key in the environment
 * before building the Splash. The second test starts with no backend listening, then starts one on
 * the same port and retries on the same Splash.
 */
#include "DevBackendProcess.h"
#include "FreePort.h"
#include "HttpFixture.h"

#include "backend/push/PushChannel.h"
#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/ServerSettingsRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/SignInState.h"
#include "core/exceptions/NoInternetException.h"
#include "features/splash/ChooseStartScreenUseCase.h"
#include "features/splash/SplashViewModel.h"
#include "ui/dialogs/ErrorMessage.h"
#include "ui/navigation/RouterConfiguration.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The splash's collaborators as start-up makes them, against a backend at baseUrl.
struct Splash {
    // The router and the use case get the same storage and SignInState instances, so after
    // decide() the router's isLoggedIn reports what the use case recorded.
    explicit Splash(const QString& baseUrl)
        : http(baseUrl)
    {
        storage = std::make_shared<StorageRepositoryImpl>(http.store);
        auto signInState = std::make_shared<SignInState>();
        // The router gets an empty route list; the test only reads its login state.
        router = std::make_unique<RouterConfiguration>(storage, signInState, QList<Route>());
        users = std::make_shared<UserRepositoryImpl>(
            http.client, storage, http.store, std::make_shared<PushChannel>());
        viewModel = std::make_unique<SplashViewModel>(
            std::make_shared<ChooseStartScreenUseCase>(
                std::make_shared<ServerSettingsRepositoryImpl>(http.client, http.store),
                std::make_shared<DeviceRepositoryImpl>(http.client, http.store), storage, users, signInState),
            nullptr);
    }

    // Runs the start-up decision and answers where it sends the user (empty when it failed).
    QString decide()
    {
        // The spies are made before loadSettings so that an emission made while it runs is still
        // recorded.
        QSignalSpy navigated(viewModel.get(), &SplashViewModel::navigateEvent);
        QSignalSpy failed(viewModel.get(), &SplashViewModel::failureChanged);
        viewModel->loadSettings();
        // Waits up to 30 s. A timeout returns a non-empty marker so that it fails the comparison
        // differently from the empty string that means a failure was shown.
        if (!QTest::qWaitFor([&] { return !navigated.isEmpty() || !viewModel->failure().isEmpty(); }, 30000))
            return QStringLiteral("(no decision)");
        // The first argument of the first navigateEvent is the path. Reaching here with no
        // navigation means failure() was set, so the answer is empty.
        return navigated.isEmpty() ? QString() : navigated.first().first().toString();
    }

    // Declared first, so it is built before the repositories that take its client and store, and
    // destroyed after them.
    HttpFixture http;
    std::shared_ptr<StorageRepositoryImpl> storage;
    std::unique_ptr<RouterConfiguration> router;
    std::shared_ptr<UserRepositoryImpl> users;
    std::unique_ptr<SplashViewModel> viewModel;
};

// The client reads the backend's CA file and API key from these variables; both tests set them
// before the Splash exists.
void trust(const DevBackendProcess& backend)
{
    qputenv("WIMSY_CA_FILE", backend.certificates()->caCertificateFile().toUtf8());
    qputenv("WIMSY_API_KEY", backend.apiKey().toUtf8());
}

} // namespace

class SplashTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decidesWhereTheUserStarts_data()
    {
        QTest::addColumn<bool>("onboardingFinished");
        QTest::addColumn<bool>("userStored");
        QTest::addColumn<QString>("path");
        // Each row is one start-up case: nothing stored, onboarding finished only, or onboarding
        // finished plus a stored user.
        QTest::newRow("first start") << false << false << "/onboarding";
        QTest::newRow("onboarding finished") << true << false << "/auth";
        QTest::newRow("stored user") << true << true << "/home";
    }
    void decidesWhereTheUserStarts()
    {
        QFETCH(bool, onboardingFinished);
        QFETCH(bool, userStored);
        QFETCH(QString, path);
        // A fresh backend for each row, so no state carries between rows.
        DevBackendProcess backend;
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        trust(backend);
        Splash splash(backend.baseUrl().toString());
        if (onboardingFinished)
            QVERIFY(QCoro::waitFor(splash.users->setHasFinishedOnboarding()).isSuccess());
        if (userStored) {
            UserResponse user;
            user.email = QStringLiteral("parent@example.org");
            user.groupUUID = QStringLiteral("group-1");
            // A stored user with an email and group stands for an earlier sign-in.
            QVERIFY(QCoro::waitFor(splash.storage->putUser(user)).isSuccess());
        }

        QCOMPARE(splash.decide(), path);
        // isLoggedIn stays an empty optional unless a user was stored, in which case it is true.
        QCOMPARE(splash.router->isLoggedIn(), userStored ? std::optional<bool>(true) : std::optional<bool>());
        // On the way the installation got its device id and the server settings were kept.
        QVERIFY(splash.http.get(PreferenceKeys::deviceId).has_value());
        // Polled rather than checked once, so the settings need not be written before the
        // navigation.
        QTRY_VERIFY(splash.http.get(PreferenceKeys::serverSettings).has_value());
    }

    // A backend that cannot be reached leaves the reason on the splash; trying again once it is
    // back goes on as a first start.
    void failureIsShownAndRetried()
    {
        // The test makes its own CA so the client can be told to trust the backend before that
        // backend is running.
        TestCertificateAuthority certificates;
        QString error;
        QVERIFY2(certificates.generate(&error), qPrintable(error));
        // The port is chosen up front so the Splash's URL is known while nothing listens on it.
        const quint16 port = FreePort::pick();
        DevBackendProcess::Options options;
        options.certificates = &certificates;
        options.extraArguments = { QStringLiteral("--port"), QString::number(port) };
        // Constructed but not started, so the first decide() reaches nothing.
        DevBackendProcess backend(options);
        qputenv("WIMSY_CA_FILE", certificates.caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", options.apiKey.toUtf8());
        Splash splash(QStringLiteral("https://127.0.0.1:%1/").arg(port));

        // An empty result means a failure was shown, not a timeout.
        QCOMPARE(splash.decide(), QString());
        QCOMPARE(splash.viewModel->failure(), errorMessage(NoInternetException()));
        QVERIFY(!splash.viewModel->loading());

        QVERIFY2(backend.start(&error), qPrintable(error));
        // The same Splash and view model retry; with nothing stored, the retry goes to onboarding.
        QCOMPARE(splash.decide(), QStringLiteral("/onboarding"));
        QVERIFY(splash.viewModel->failure().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SplashTest)
#include "SplashTest.moc"
