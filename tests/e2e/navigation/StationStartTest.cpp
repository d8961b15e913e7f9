#include "DevBackendProcess.h"
#include "FreePort.h"

#include "app/Dependencies.h"
#include "app/MyAppRunner.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "ui/navigation/RouterConfiguration.h"
#include "ui/navigation/SettingsRouterConfiguration.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {

// The station as start-up builds it, its window shown offscreen.
class Station {
public:
    explicit Station(const QString& baseUrl)
    {
        // Every start here is a first start: settings and data of its own.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("WIMSY_BASE_URL", baseUrl.toUtf8());
        ServiceRegistry::instance().reset();
        initVariant(BuildVariant::development());
        initDependencies();
        window.resize(1024, 750);
        MyAppRunner::run(window);
        window.show();
    }
    ~Station()
    {
        window.close();
        window.setSource({});
        ServiceRegistry::instance().reset();
    }

    Router& router() { return RouterConfiguration::getInstance().mainContext(); }
    QQuickItem* find(const char* name) { return window.rootObject()->findChild<QQuickItem*>(QLatin1String(name)); }
    std::optional<QString> stored(const QString& key)
    {
        return QCoro::waitFor(ServiceRegistry::instance().get<PreferenceStore>().getString(key));
    }
    void screenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral(WIMSY_SCREENSHOT_DIR));
        QVERIFY(window.grabWindow().save(QStringLiteral(WIMSY_SCREENSHOT_DIR "/") + name));
    }

private:
    QTemporaryDir m_home;

public:
    QQuickView window;
};

} // namespace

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
        Station station(backend.baseUrl().toString());

        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), QStringLiteral("/onboarding"), 30000);
        QVERIFY(station.stored(PreferenceKeys::deviceId).has_value());
        QTRY_VERIFY(station.stored(PreferenceKeys::serverSettings).has_value());
        QTRY_VERIFY(station.find("route:/onboarding"));
    }

    // Without a backend the splash says why and offers to try again.
    void unreachableBackendShowsTheReasonAndRetry()
    {
        Station station(QStringLiteral("https://127.0.0.1:%1/").arg(FreePort::pick()));
        QTRY_VERIFY_WITH_TIMEOUT(station.find("splashRetry") && station.find("splashRetry")->isVisible(), 30000);
        QCOMPARE(station.router().location(), QStringLiteral("/"));
        QVERIFY(!station.find("splashFailure")->property("text").toString().isEmpty());
        station.screenshot(QStringLiteral("splash-unreachable.png"));
    }

    // The settings dialog: 664 x 500 over the window, its own router's screens and message bar.
    void settingsDialogHostsItsRouter()
    {
        Station station(QStringLiteral("https://127.0.0.1:%1/").arg(FreePort::pick()));
        QQmlComponent component(station.window.engine());
        component.setData("import Wimsy\nRouterDialog { router: SettingsRouterConfiguration.router }", QUrl());
        std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
            { { QStringLiteral("parent"), QVariant::fromValue(station.window.contentItem()) } }));
        QVERIFY2(dialog, qPrintable(component.errorString()));
        QMetaObject::invokeMethod(dialog.get(), "open");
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
