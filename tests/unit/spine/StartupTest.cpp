/*
 * Tests startup paths. PlatformHelper::languageCodeOf reduces a locale name to a language code.
 * The background push handler resolves the build variant even when main has not registered one.
 * MainProd::main titles and loads the production window and registers PlatformHelper. QTEST_MAIN
 * is used because QQuickView needs a GUI application object.
 */
#include "app/MainProd.h"
#include "core/BuildVariant.h"
#include "core/platform/PlatformHelper.h"
#include "core/ServiceRegistry.h"

#include <QQuickView>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ServiceRegistry::instance().reset(); }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void languageCode_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("expected");
        // The rows expect "en" for a bare two-letter name and for an empty name. A name with a
        // region gives its first two letters, and a three-letter name gives its first two.
        QTest::newRow("two characters") << QStringLiteral("de") << QStringLiteral("en");
        QTest::newRow("with region") << QStringLiteral("cs_CZ") << QStringLiteral("cs");
        QTest::newRow("empty") << QString() << QStringLiteral("en");
        QTest::newRow("three-letter language") << QStringLiteral("fil") << QStringLiteral("fi");
    }
    void languageCode()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, expected);
        QCOMPARE(PlatformHelper::languageCodeOf(localeName), expected);
    }

    void backgroundPushFindsTheBaseUrlWithoutMain()
    {
        // Confirms no BuildVariant is registered, so the handler must find the base URL on its
        // own.
        QVERIFY(!ServiceRegistry::instance().isRegistered<BuildVariant>());
        MainProd::firebaseMessagingBackgroundHandlerProd({{QStringLiteral("messageType"), QStringLiteral("BROADCAST_SUBJECT_CHANGE")}});
        QVERIFY(BuildVariant::current().baseUrl.endsWith(QLatin1Char('/')));
        QVERIFY(BuildVariant::current().baseUrl.startsWith(QStringLiteral("https://")));
    }

    void productionWindowIsTitledWithTheVariant()
    {
        QQuickView window;
        MainProd::main(window);
        QCOMPARE(window.title(), QStringLiteral("Wimsy Lite PROD"));
        // Ready means the QML loaded without errors.
        QCOMPARE(window.status(), QQuickView::Ready);
        QVERIFY(ServiceRegistry::instance().isRegistered<PlatformHelper>());
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
