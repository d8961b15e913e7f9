#include "DevBackendProcess.h"
#include "FreePort.h"
#include "PrivateSessionBus.h"
#include "StationWindow.h"
#include "TestHttpClient.h"

#include "backend/http/HttpClient.h"
#include "backend/push/NotificationsService.h"
#include "backend/storage/PreferenceKeys.h"
#include "core/ServiceRegistry.h"
#include "ui/navigation/SettingsRouterConfiguration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

class StationStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // No desktop keyring here: the private file keeps the credentials, without waiting for one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("QT_QUICK_BACKEND", "software");
    }

    // A first start fetches the server settings, registers the installation and, without a stored
    // user, lands on onboarding.
    void firstStartLandsOnOnboarding()
    {
        DevBackendProcess backend;
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", backend.certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", backend.apiKey().toUtf8());
        StationWindow station(backend.baseUrl().toString());

        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), QStringLiteral("/onboarding"), 30000);
        QVERIFY(station.stored(PreferenceKeys::deviceId).has_value());
        QTRY_VERIFY(station.stored(PreferenceKeys::serverSettings).has_value());
        QTRY_VERIFY(station.find("route:/onboarding"));
    }

    // A session bus on which no secret service answers (a desktop without a keyring): the station,
    // as a user starts it, asks the bus who is there instead of waiting for an answer, and the
    // splash's first request reaches the backend within 2 s of the start (it waited 10 s).
    void splashAsksTheBackendAtOnceWithoutASecretService()
    {
        DevBackendProcess backend;
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        PrivateSessionBus bus;
        const QString busError = bus.start();
        QVERIFY2(busError.isEmpty(), qPrintable(busError));
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WIMSY_SECRET_STORE"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("WIMSY_BASE_URL"), backend.baseUrl().toString());
        environment.insert(QStringLiteral("WIMSY_CA_FILE"), backend.certificates()->caCertificateFile());
        environment.insert(QStringLiteral("WIMSY_API_KEY"), backend.apiKey());
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            environment.insert(QLatin1String(name), home.filePath(QLatin1String(name)));
        TestHttpClient control(backend.sslConfiguration());
        const auto settingsAsked = [&] {
            const QJsonArray journal = control.get(backend.controlUrl(QStringLiteral("requests"))).json().array();
            return std::any_of(journal.begin(), journal.end(), [](const QJsonValue& entry) {
                return entry.toObject().value("path").toString().endsWith(QLatin1String("/settings"));
            });
        };
        QVERIFY(!settingsAsked());

        QProcess station;
        station.setProcessEnvironment(environment);
        station.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer sinceStart;
        sinceStart.start();
        station.start(qEnvironmentVariable("WIMSY_BUILD_DIR") + QStringLiteral("/bin/wimsy-lite"));
        QVERIFY2(station.waitForStarted(), qPrintable(station.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(settingsAsked(), 15000);
        const qint64 elapsed = sinceStart.elapsed();
        station.kill();
        station.waitForFinished();
        const QString output = QString::fromUtf8(station.readAll());
        qInfo("Start to the first request: %lld ms", elapsed);
        QVERIFY2(!output.contains(QLatin1String("no answer within")), qPrintable(output.left(3000)));
        QVERIFY2(elapsed <= 2000, qPrintable(QStringLiteral("%1 ms\n").arg(elapsed) + output.left(3000)));
    }

    // Without a backend the splash says why and offers to try again.
    void unreachableBackendShowsTheReasonAndRetry()
    {
        StationWindow station(QStringLiteral("https://127.0.0.1:%1/").arg(FreePort::pick()));
        QTRY_VERIFY_WITH_TIMEOUT(station.find("splashRetry") && station.find("splashRetry")->isVisible(), 30000);
        QCOMPARE(station.router().location(), QStringLiteral("/"));
        QVERIFY(!station.find("splashFailure")->property("text").toString().isEmpty());
        station.screenshot(QStringLiteral("splash-unreachable.png"));
    }

    // A station that goes takes its services along, the HTTP client with what it has in flight:
    // nothing process-wide (the host's push bridge among them) keeps one alive to answer into the
    // repositories that went with the station.
    void aStationThatGoesTakesItsServicesAlong()
    {
        std::weak_ptr<HttpClient> client;
        std::weak_ptr<NotificationsService> notifications;
        {
            StationWindow station(QStringLiteral("https://127.0.0.1:%1/").arg(FreePort::pick()));
            client = ServiceRegistry::instance().getIfRegistered<HttpClient>();
            notifications = ServiceRegistry::instance().getIfRegistered<NotificationsService>();
            QVERIFY(!client.expired());
            QVERIFY(!notifications.expired());
            QTRY_VERIFY_WITH_TIMEOUT(station.find("splashRetry") && station.find("splashRetry")->isVisible(), 30000);
        }
        QVERIFY(notifications.expired());
        QVERIFY(client.expired());
    }

    // The settings dialog: 664 x 500 over the window, its own router's screens and message bar.
    void settingsDialogHostsItsRouter()
    {
        StationWindow station(QStringLiteral("https://127.0.0.1:%1/").arg(FreePort::pick()));
        const std::unique_ptr<QObject> dialog = station.openSettingsDialog();
        QVERIFY(dialog);
        QTRY_COMPARE(dialog->property("width").toReal(), 664.0);
        QCOMPARE(dialog->property("height").toReal(), 500.0);

        Router& router = *ServiceRegistry::instance().get<SettingsRouterConfiguration>().router();
        QCoro::waitFor(router.goTo(QStringLiteral("/settings/subjects")));
        auto* view = dialog->findChild<QQuickItem*>(QStringLiteral("dialogRouterView"));
        QVERIFY(view);
        QTRY_VERIFY(view->findChild<QQuickItem*>(QStringLiteral("route:/settings/subjects")));
        QMetaObject::invokeMethod(dialog.get(), "showMessage", Q_ARG(QVariant, QStringLiteral("Saved")));
        QVERIFY(dialog->findChild<QQuickItem*>(QStringLiteral("dialogMessageBar"))->isVisible());
        // The station's own root router is untouched by the dialog's navigation.
        QVERIFY(station.router().location() != QLatin1String("/settings/subjects"));
        station.screenshot(QStringLiteral("settings-dialog.png"));
    }
};

QTEST_MAIN(StationStartTest)
#include "StationStartTest.moc"
