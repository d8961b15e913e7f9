#include "DevBackendProcess.h"
#include "SignInStation.h"
#include "TestHttpClient.h"

#include "core/exceptions/LoginError.h"
#include "features/account/LoginViewModel.h"
#include "ui/dialogs/ErrorMessage.h"

#include <QDesktopServices>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Plays the user's browser: catches the address the station opens, shows the provider's page,
// sends its form as one of its buttons would, and follows the redirect back to the station.
class Browser : public QObject {
    Q_OBJECT
public:
    explicit Browser(const DevBackendProcess& backend)
        : m_backend(backend)
    {
        QDesktopServices::setUrlHandler(u"https"_s, this, "open");
        QDesktopServices::setUrlHandler(u"http"_s, this, "open");
    }
    ~Browser() override
    {
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }

    // The provider's answer to the form (a redirect to the station), after the user typed the e-mail
    // and pressed "continue" or "cancel".
    TestHttpClient::Reply submit(const QUrl& authorization, const QString& email, const QString& action)
    {
        TestHttpClient provider(m_backend.sslConfiguration());
        const auto page = provider.get(authorization);
        if (page.status != 200)
            return page;
        static const QRegularExpression hiddenInput(uR"re(<input type="hidden" name="([^"]*)" value="([^"]*)">)re"_s);
        QByteArray form;
        auto add = [&form](const QString& name, const QString& value) {
            form += (form.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        };
        for (const auto& match : hiddenInput.globalMatch(QString::fromUtf8(page.body)))
            add(unescaped(match.captured(1)), unescaped(match.captured(2)));
        add(u"email"_s, email);
        add(u"action"_s, action);
        return provider.post(m_backend.baseUrl().resolved(QUrl(u"oauth2/authorize"_s)), form,
            { { "Content-Type", "application/x-www-form-urlencoded" } });
    }
    // Follows a redirect to the station's listener, as the browser does.
    TestHttpClient::Reply visit(const QUrl& location) { return TestHttpClient().get(location); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }

private:
    static QString unescaped(QString text)
    {
        return text.replace(u"&quot;"_s, u"\""_s)
            .replace(u"&#39;"_s, u"'"_s)
            .replace(u"&lt;"_s, u"<"_s)
            .replace(u"&gt;"_s, u">"_s)
            .replace(u"&amp;"_s, u"&"_s);
    }

    const DevBackendProcess& m_backend;
};

QString parameter(const QUrl& url, const QString& name)
{
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

// The station's listener for the browser's answer, as the authorization request names it.
QUrl redirectOf(const QUrl& authorization)
{
    return QUrl(parameter(authorization, u"redirect_uri"_s));
}

bool accepts(const QHostAddress& address, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    const bool connected = socket.waitForConnected(2000);
    socket.abort();
    return connected;
}

} // namespace

class SignInGoogleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void signsInThroughTheBrowser();
    void listensOnLoopbackOnly();
    void cancelInTheBrowserIsSilent();
    void tamperedCodeFailsTheLogin();
    void newPressEndsTheFirstWait();

private:
    std::unique_ptr<DevBackendProcess> m_backend;
};

void SignInGoogleTest::initTestCase()
{
    m_backend = std::make_unique<DevBackendProcess>();
    QString error;
    QVERIFY2(m_backend->start(&error), qPrintable(error));
}

// The browser opens the provider with a PKCE challenge; the user signs in there and the station is
// signed in as that e-mail. The browser is told it can go, and the listener is gone.
void SignInGoogleTest::signsInThroughTheBrowser()
{
    SignInStation station(*m_backend);
    Browser browser(*m_backend);
    LoginViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &LoginViewModel::authEvent);
    QVERIFY(viewModel.googleAvailable());
    viewModel.googleLogin();
    QTRY_COMPARE(browser.opened.size(), 1);
    // No overlay while the user is in the browser.
    QVERIFY(!viewModel.loading());

    const QUrl authorization = browser.opened.first();
    QCOMPARE(authorization.toString(QUrl::RemoveQuery), m_backend->baseUrl().toString() + u"oauth2/authorize"_s);
    QCOMPARE(parameter(authorization, u"response_type"_s), u"code"_s);
    QCOMPARE(parameter(authorization, u"client_id"_s), u"wimsy-lite-desktop"_s);
    QCOMPARE(parameter(authorization, u"scope"_s), u"openid email"_s);
    QCOMPARE(parameter(authorization, u"code_challenge_method"_s), u"S256"_s);
    QCOMPARE(parameter(authorization, u"code_challenge"_s).size(), 43);
    QVERIFY(!parameter(authorization, u"state"_s).isEmpty());
    const QUrl redirect = redirectOf(authorization);
    QCOMPARE(redirect.scheme(), u"http"_s);
    QCOMPARE(redirect.host(), u"127.0.0.1"_s);
    QCOMPARE(redirect.path(), u"/"_s);

    const auto answer = browser.submit(authorization, u"parent@gmail.example"_s, u"continue"_s);
    QCOMPARE(answer.status, 302);
    const QUrl location(QString::fromUtf8(answer.header("location")));
    // The provider's codes hold "/" and "+", as Google's do: the station must pass them on intact.
    QVERIFY(parameter(location, u"code"_s).contains(u'/'));
    const auto page = browser.visit(location);
    QCOMPARE(page.status, 200);
    QVERIFY2(page.body.contains("You can close this page and return to Wimsy Lite."), page.body.constData());

    QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 15000);
    QVERIFY(!viewModel.latestError());
    QCOMPARE(station.storedUser()->email, u"parent@gmail.example"_s);
    QCOMPARE(station.signInState->isLoggedIn(), std::optional(true));
    QCOMPARE(station.requests(u"users/login/google"_s).size(), 1);
    QVERIFY(!accepts(QHostAddress::LocalHost, quint16(redirect.port())));
}

// Nobody but this computer's own programs can answer in the browser's place; a screen that goes
// away stops listening.
void SignInGoogleTest::listensOnLoopbackOnly()
{
    SignInStation station(*m_backend);
    Browser browser(*m_backend);
    auto* viewModel = new LoginViewModel;
    viewModel->googleLogin();
    QTRY_COMPARE(browser.opened.size(), 1);
    const quint16 port = quint16(redirectOf(browser.opened.first()).port());
    QVERIFY(accepts(QHostAddress::LocalHost, port));
    QVERIFY(!accepts(QHostAddress::LocalHostIPv6, port));
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            QVERIFY2(!accepts(address, port), qPrintable(address.toString()));
    }
    viewModel->dispose();
    QVERIFY(!accepts(QHostAddress::LocalHost, port));
}

// "Cancel" in the browser: no dialog, no login call, nothing waiting any more.
void SignInGoogleTest::cancelInTheBrowserIsSilent()
{
    SignInStation station(*m_backend);
    Browser browser(*m_backend);
    LoginViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &LoginViewModel::authEvent);
    QSignalSpy failed(&viewModel, &LoginViewModel::error);
    viewModel.googleLogin();
    QTRY_COMPARE(browser.opened.size(), 1);
    const auto answer = browser.submit(browser.opened.first(), QString(), u"cancel"_s);
    QCOMPARE(answer.status, 302);
    const QUrl location(QString::fromUtf8(answer.header("location")));
    QCOMPARE(parameter(location, u"error"_s), u"access_denied"_s);
    QCOMPARE(browser.visit(location).status, 200);
    QTRY_VERIFY(!accepts(QHostAddress::LocalHost, quint16(location.port())));
    QTest::qWait(200);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(signedIn.count(), 0);
    QVERIFY(!viewModel.loading());
    QCOMPARE(station.requests(u"users/login/google"_s).size(), 0);
    QCOMPARE(station.signInState->isLoggedIn(), std::nullopt);
}

// A code the provider never issued is refused at the token request: the login fails as one.
void SignInGoogleTest::tamperedCodeFailsTheLogin()
{
    SignInStation station(*m_backend);
    Browser browser(*m_backend);
    LoginViewModel viewModel;
    QSignalSpy signedIn(&viewModel, &LoginViewModel::authEvent);
    viewModel.googleLogin();
    QTRY_COMPARE(browser.opened.size(), 1);
    const auto answer = browser.submit(browser.opened.first(), u"parent@gmail.example"_s, u"continue"_s);
    QUrl location(QString::fromUtf8(answer.header("location")));
    QUrlQuery query(location);
    query.removeQueryItem(u"code"_s);
    query.addQueryItem(u"code"_s, u"4%2Ftampered%2Bcode"_s);
    location.setQuery(query);
    QCOMPARE(browser.visit(location).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(viewModel.latestError(), 15000);
    QVERIFY2(
        dynamic_cast<const LoginError*>(viewModel.latestError().get()), qPrintable(viewModel.latestError()->text()));
    QCOMPARE(
        errorMessage(*viewModel.latestError()), u"Login has failed. Please check your credentials and try again."_s);
    QCOMPARE(signedIn.count(), 0);
    QCOMPARE(station.requests(u"oauth2/token"_s).size(), 1);
    QCOMPARE(station.requests(u"users/login/google"_s).size(), 0);
    QVERIFY(station.http->logged(u"Google login failed: "_s));
}

// A second press starts over: the first wait ends silently and its listener goes.
void SignInGoogleTest::newPressEndsTheFirstWait()
{
    SignInStation station(*m_backend);
    Browser browser(*m_backend);
    LoginViewModel viewModel;
    QSignalSpy failed(&viewModel, &LoginViewModel::error);
    viewModel.googleLogin();
    QTRY_COMPARE(browser.opened.size(), 1);
    viewModel.googleLogin();
    QTRY_COMPARE(browser.opened.size(), 2);
    const quint16 first = quint16(redirectOf(browser.opened[0]).port());
    const quint16 second = quint16(redirectOf(browser.opened[1]).port());
    QVERIFY(!accepts(QHostAddress::LocalHost, first));
    QVERIFY(accepts(QHostAddress::LocalHost, second));
    QCOMPARE(failed.count(), 0);
    // The first page is stale: its answer reaches nobody.
    QVERIFY(parameter(browser.opened[0], u"state"_s) != parameter(browser.opened[1], u"state"_s));
    station.google->cancelSignIn();
    QVERIFY(!accepts(QHostAddress::LocalHost, second));
}

QTEST_MAIN(SignInGoogleTest)
#include "SignInGoogleTest.moc"
