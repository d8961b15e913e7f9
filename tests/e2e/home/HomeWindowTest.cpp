#include "DevBackendProcess.h"
#include "StationWindow.h"
#include "TestHttpClient.h"

#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/SignInState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Secret-pass-1"_s;

void onboardingFinished(PreferenceStore& store)
{
    QCoro::waitFor(store.setBool(PreferenceKeys::hasFinishedOnboarding, true));
}

} // namespace

// Home in the window: what it shows, its menu, and signing out from it.
class HomeWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("QT_QUICK_BACKEND", "software");
        m_backend = std::make_unique<DevBackendProcess>();
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_backend->certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
    }

    void showsHomeAndSignsOut()
    {
        const QJsonObject body { { u"email"_s, u"home@example.cz"_s }, { u"password"_s, kPassword } };
        TestHttpClient(m_backend->sslConfiguration())
            .post(m_backend->controlUrl(u"accounts"_s), QJsonDocument(body).toJson());
        StationWindow station(m_backend->baseUrl().toString(), u"en"_s, onboardingFinished);
        signIn(station, u"home@example.cz"_s);

        // Home: the question, both tiles, the parent-unit tile ready for Return, "Add new device".
        QTRY_VERIFY(station.shows("parentUnitTile"));
        QTRY_VERIFY(!station.find("rootRouterView")->property("busy").toBool());
        QVERIFY(station.shows("homeQuestion"));
        QCOMPARE(station.find("homeQuestion")->property("text").toString(), u"I want to use this device as"_s);
        QTRY_VERIFY(station.find("parentUnitTile")->hasActiveFocus());
        QVERIFY(station.shows("addNewDeviceButton"));
        // The login made the station the group's only device: no paired name.
        QVERIFY(!station.shows("pairedDeviceName"));
        station.screenshot(u"home.png"_s);

        // The menu: six entries in order; the FAQ is offered, log out always.
        station.click("homeMenuButton");
        QTRY_VERIFY(station.shows("homeMenu:logout"));
        for (const char* entry : { "homeMenu:addNewDevice", "homeMenu:settings", "homeMenu:records", "homeMenu:faq",
                 "homeMenu:helpdesk", "homeMenu:logout" })
            QVERIFY2(station.shows(entry), entry);
        QVERIFY(station.find("homeMenu:faq")->isEnabled());
        QVERIFY(station.find("homeMenu:logout")->isEnabled());
        station.screenshot(u"home-menu.png"_s);
        station.click("homeMenu:faq");
        QTRY_VERIFY(station.shows("faqDialog"));
        station.click("faqClose");
        QTRY_VERIFY(!station.shows("faqDialog"));

        station.click("homeMenuButton");
        QTRY_VERIFY(station.shows("homeMenu:logout"));
        station.click("homeMenu:logout");
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/auth"_s, 15000);
        QCOMPARE(ServiceRegistry::instance().get<SignInState>().isLoggedIn(), std::optional(false));
    }

private:
    static QQuickItem* input(StationWindow& station, const char* field)
    {
        return StationWindow::findIn(station.find(field), u"richTextFieldInput"_s);
    }
    static void typeInto(StationWindow& station, const char* field, const QString& text)
    {
        station.click(input(station, field));
        for (const QChar character : text)
            QTest::keyClick(&station.window, character.toLatin1());
    }
    static void signIn(StationWindow& station, const QString& email)
    {
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/auth"_s, 30000);
        QTRY_VERIFY(station.shows("signIn"));
        station.click("signIn");
        QTRY_VERIFY(station.shows("loginButton"));
        QTRY_VERIFY(!station.find("rootRouterView")->property("busy").toBool());
        typeInto(station, "loginEmail", email);
        typeInto(station, "loginPassword", kPassword);
        station.click("loginButton");
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/home"_s, 15000);
    }

    std::unique_ptr<DevBackendProcess> m_backend;
};

QTEST_MAIN(HomeWindowTest)
#include "HomeWindowTest.moc"
