/*
 * Checks the route redirect rules, the version threshold check, and the root router built by
 * RouterConfiguration. The redirect cases are table-driven: a path plus whether a user is stored
 * maps to the path the router should land on, and the cached sign-in flag should be filled from
 * the stored user. Router tests build a real PreferenceStore in a temporary directory, so every
 * run starts with no stored user. They drive goTo, pushForResult and pop synchronously through
 * QCoro::waitFor. The notification-tap rows start signed in on /home and check whether
 * navigateToDestination pushes a second page.
 */
#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/storage/SignInState.h"
#include "core/ServiceRegistry.h"
#include "core/VersionChecker.h"
#include "ui/navigation/NavigateToDestination.h"
#include "ui/navigation/RouterConfiguration.h"
#include "ui/navigation/RouteRedirect.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class RoutesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both init and cleanup reset the singleton registry, so nothing registered during one test
    // function can leak into the next.
    void init() { ServiceRegistry::instance().reset(); }
    void cleanup() { ServiceRegistry::instance().reset(); }

    // Signed out, every guarded path goes to /auth, while /logs, /login and the splash root stay
    // reachable. Signed in, /login and /consumer go to /home, and other screens stay put.
    // /account/login is guarded like any other page, not treated as an auth screen.
    void redirect_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("storedUser");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("signed out: home") << "/home" << false << "/auth";
        QTest::newRow("signed out: monitoring") << "/master" << false << "/auth";
        QTest::newRow("signed out: account login is no auth screen") << "/account/login" << false << "/auth";
        QTest::newRow("signed out: logs") << "/logs" << false << "/logs";
        QTest::newRow("signed out: login") << "/login" << false << "/login";
        QTest::newRow("signed out: splash") << "/" << false << "/";
        QTest::newRow("signed in: login") << "/login" << true << "/home";
        QTest::newRow("signed in: consumer") << "/consumer" << true << "/home";
        QTest::newRow("signed in: change password") << "/changePassword" << true << "/changePassword";
        QTest::newRow("signed in: account register") << "/account/register" << true << "/account/register";
    }
    void redirect()
    {
        QFETCH(QString, path);
        QFETCH(bool, storedUser);
        QFETCH(QString, landsOn);
        // It starts unset so the test can see redirect fill it; for example, row "signed in:
        // login" must leave it holding true.
        std::optional<bool> isLoggedIn;
        QCOMPARE(RouteRedirect::redirect(path, isLoggedIn, storedUser), landsOn);
        // The flag is not checked for /logs, because that route's redirect need not consult the
        // stored user.
        if (path != QLatin1String("/logs"))
            QCOMPARE(isLoggedIn, std::optional<bool>(storedUser));
    }

    // After sign-out sets the flag, the stored user (not cleared yet) no longer decides.
    void signedOutFlagIsNotReadAgain()
    {
        // The cached false wins over storedUser == true in both calls, and redirect must leave it
        // false rather than re-reading the stored user.
        std::optional<bool> isLoggedIn = false;
        QCOMPARE(RouteRedirect::redirect(QStringLiteral("/login"), isLoggedIn, true), QStringLiteral("/login"));
        QCOMPARE(RouteRedirect::redirect(QStringLiteral("/home"), isLoggedIn, true), QStringLiteral("/auth"));
        QCOMPARE(isLoggedIn, std::optional<bool>(false));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("atLeast");
        for (const char* accepted : { "1.1.0", "1.1.1", "1.2", "10.0.0", "1.1.0.5", "2.0.0" })
            QTest::newRow(accepted) << accepted << true;
        for (const char* refused : { "1.1", "1.0.9", "0.9.9", "", "1.a.0", "1..0" })
            QTest::newRow(refused[0] ? refused : "empty") << refused << false;
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(bool, atLeast);
        QCOMPARE(isAtLeastVersion(version), atLeast);
    }

    // The root router with a real store behind its redirect: go replaces the stack, push completes
    // with what pop hands back, and a route without its screen yet is still entered.
    void rootRouterNavigates()
    {
        // The fresh directory means settings.ini and secrets.json hold no user, so the redirect
        // sees a signed-out state.
        QTemporaryDir dir;
        auto store = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))));
        RouterConfiguration configuration(
            std::make_shared<StorageRepositoryImpl>(store), std::make_shared<SignInState>(), QList<Route>());
        Router& router = configuration.mainContext();

        // Going to /home while signed out lands on /auth and caches false in the configuration's
        // flag.
        QCoro::waitFor(router.goTo(QStringLiteral("/home")));
        QCOMPARE(router.location(), QStringLiteral("/auth"));
        QCOMPARE(configuration.isLoggedIn(), std::optional<bool>(false));

        // The spy captures the pushed signal, whose first argument is a map carrying the path.
        QSignalSpy pushed(&router, &Router::pushed);
        auto result = router.pushForResult(QStringLiteral("/login"));
        // The result task is not awaited, so the event loop is spun until the push has taken
        // effect.
        QTRY_COMPARE(router.depth(), 2);
        QCOMPARE(pushed.first().first().toMap().value(QStringLiteral("path")).toString(), QStringLiteral("/login"));
        // The value given to pop becomes the result of the pending pushForResult task.
        router.pop(true);
        QCOMPARE(QCoro::waitFor(std::move(result)), QVariant(true));
        QCOMPARE(router.location(), QStringLiteral("/auth"));

        // /logs is reachable while signed out; depth 1 shows goTo did not stack it on top of
        // /auth.
        QCoro::waitFor(router.goTo(QStringLiteral("/logs")));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.location(), QStringLiteral("/logs"));
    }

    // A payload with videoId or masterMonitoring navigates to /home with the payload as its query.
    // Any other payload leaves the router where it was.
    void notificationTaps_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("location");
        QTest::newRow("clip") << "subjectId=s1&videoId=v1"
                              << "/home?subjectId=s1&videoId=v1";
        QTest::newRow("monitoring") << "subjectId=s1&masterMonitoring=true"
                                    << "/home?subjectId=s1&masterMonitoring=true";
        QTest::newRow("other payloads go nowhere") << "subjectId=s1"
                                                   << "/home";
    }
    void notificationTaps()
    {
        QFETCH(QString, payload);
        QFETCH(QString, location);
        QTemporaryDir dir;
        auto store = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))));
        RouterConfiguration configuration(
            std::make_shared<StorageRepositoryImpl>(store), std::make_shared<SignInState>(), QList<Route>());
        // Setting the flag directly lets /home through the redirect without a stored user.
        configuration.setIsLoggedIn(true);
        Router& router = configuration.mainContext();
        QCoro::waitFor(router.goTo(QStringLiteral("/home")));
        // The return value says whether a navigation was started. The push can finish later, so
        // the location is polled, and a successful tap leaves two pages on the stack.
        const bool navigates = navigateToDestination(router, payload);
        QCOMPARE(navigates, location != QLatin1String("/home"));
        QTRY_COMPARE(router.location(), location);
        QCOMPARE(router.depth(), navigates ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(RoutesTest)
#include "RoutesTest.moc"
