/*
 * The constructor wires a QOAuth2AuthorizationCodeFlow to the loopback handler, the
 * certificate-aware network manager and a parameter hook that adds PKCE. It then connects every
 * way an attempt can end: grant, provider error, refused token request and timeout. start arms the
 * timer and calls grant. Each ending, cancel included, goes through finish, which acts only on its
 * first call, closes the listener, stores the token or failure and emits finished.
 */
#include "backend/google/GoogleBrowserSignIn.h"

#include "backend/google/LoopbackReplyHandler.h"
#include "backend/google/OAuthNetworkAccessManager.h"
#include "logging/Logger.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QOAuth2AuthorizationCodeFlow>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// 64 characters of the verifier's alphabet (RFC 7636: 43 to 128 unreserved characters).
QByteArray newCodeVerifier()
{
    // sizeof(alphabet) - 1 leaves out the terminating NUL, so bounded draws an index over the
    // listed characters only. The system generator is the operating system's random source.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QByteArray verifier(64, Qt::Uninitialized);
    for (char& character : verifier)
        character = alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))];
    return verifier;
}

QByteArray codeChallengeOf(const QByteArray& verifier)
{
    // SHA-256 gives 32 bytes, and unpadded base64url turns them into the 43-character S256
    // challenge.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The flow percent-encodes the code it was handed, but the listener hands it on still encoded where
// it held "/" or "+" (as Google's codes do), so the token request would carry it encoded twice.
// Decoded to the provider's code, then encoded once.
QString repairedCode(const QString& sent)
{
    // Decoded until a pass changes nothing: "4%252Fx" becomes "4%2Fx", then "4/x", which stays.
    // toPercentEncoding then gives "4%2Fx" once.
    QByteArray code = sent.toUtf8();
    for (QByteArray decoded = QByteArray::fromPercentEncoding(code); decoded != code;
         decoded = QByteArray::fromPercentEncoding(code))
        code = decoded;
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(code)));
}

} // namespace

// All helpers are children of the attempt and die with it. m_flow takes m_network, which member
// order builds before it.
GoogleBrowserSignIn::GoogleBrowserSignIn(
    const Settings& settings, const QSslConfiguration& ssl, const QString& doneText, QObject* parent)
    : QObject(parent)
    , m_network(new OAuthNetworkAccessManager(ssl, this))
    , m_flow(new QOAuth2AuthorizationCodeFlow(m_network, this))
    , m_handler(new LoopbackReplyHandler(this))
    , m_codeVerifier(newCodeVerifier())
{
    // Escaped because the text goes into the HTML page the listener sends back.
    m_handler->setCallbackText(doneText.toHtmlEscaped());
    m_flow->setReplyHandler(m_handler);
    m_flow->setClientIdentifier(settings.clientId);
    // An empty secret leaves the shared key unset, so none is sent.
    if (!settings.clientSecret.isEmpty())
        m_flow->setClientIdentifierSharedKey(settings.clientSecret);
    m_flow->setAuthorizationUrl(settings.authorizationUrl);
    m_flow->setAccessTokenUrl(settings.tokenUrl);
    m_flow->setScope(QStringLiteral("openid email"));
    // The flow knows no PKCE: the challenge goes with the authorization, the verifier with the code.
    m_flow->setModifyParametersFunction(
        [verifier = m_codeVerifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->replace(QStringLiteral("code_challenge"), QString::fromLatin1(codeChallengeOf(verifier)));
                parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                const QString code = parameters->value(QStringLiteral("code")).toString();
                parameters->replace(QStringLiteral("code"), repairedCode(code));
                // The verifier captured by copy matches the challenge sent with the authorization,
                // since both come from m_codeVerifier.
                parameters->replace(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
            }
        });

    connect(
        m_flow, &QAbstractOAuth::authorizeWithBrowser, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    connect(m_flow, &QAbstractOAuth::granted, this, &GoogleBrowserSignIn::onGranted);
    connect(m_flow, &QAbstractOAuth2::error, this,
        [this](const QString& error, const QString& description, const QUrl&) { onError(error, description); });
    connect(m_handler, &LoopbackReplyHandler::tokenRequestFailed, this, [this](const QString& reason) {
        finish(std::nullopt, std::make_shared<AppException>(QStringLiteral("Google sign-in: ") + reason));
    });
    // The browser came back: nobody else may knock. The page it asked for is answered all the same.
    connect(m_handler, &QAbstractOAuthReplyHandler::callbackReceived, this, [this] { m_handler->close(); });

    m_timeout.setSingleShot(true);
    // waitMs is 5 × 60 × 1000 = 300000 ms, and the single-shot timer counts from start.
    m_timeout.setInterval(waitMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        Logger::debug(LogType::flow, QStringLiteral("Google sign-in: no answer from the browser, stopped waiting"));
        finish(std::nullopt, nullptr);
    });
}

GoogleBrowserSignIn::~GoogleBrowserSignIn() = default;

bool GoogleBrowserSignIn::start()
{
    // The handler tries to bind in its constructor. With no listener the attempt ends here, and
    // finished is emitted before start returns.
    if (!m_handler->isListening()) {
        finish(std::nullopt,
            std::make_shared<AppException>(
                QStringLiteral("Google sign-in: no loopback port for the browser's answer")));
        return false;
    }
    // The timer starts first, so the wait is bounded even if grant opens nothing.
    m_timeout.start();
    m_flow->grant();
    return true;
}

void GoogleBrowserSignIn::cancel()
{
    finish(std::nullopt, nullptr);
}

void GoogleBrowserSignIn::onGranted()
{
    // The ID token comes among the extra tokens of the token answer. A missing or empty one is a
    // failure, not a silent end.
    const QString idToken = m_flow->extraTokens().value(QStringLiteral("id_token")).toString();
    if (idToken.isEmpty()) {
        finish(
            std::nullopt, std::make_shared<AppException>(QStringLiteral("Google sign-in: no ID token in the answer")));
        return;
    }
    finish(idToken, nullptr);
}

void GoogleBrowserSignIn::onError(const QString& error, const QString& description)
{
    // The user said no in the browser: a cancelled sign-in, not a failure.
    if (error == QLatin1String("access_denied")) {
        finish(std::nullopt, nullptr);
        return;
    }
    finish(std::nullopt,
        std::make_shared<AppException>(QStringLiteral("Google sign-in: %1 %2").arg(error, description).trimmed()));
}

void GoogleBrowserSignIn::finish(std::optional<QString> idToken, ExceptionPtr failure)
{
    // Only the first ending counts: a timeout or cancel after a grant does nothing, and finished
    // is emitted once.
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.stop();
    m_handler->close();
    m_idToken = std::move(idToken);
    m_failure = std::move(failure);
    Q_EMIT finished();
}
