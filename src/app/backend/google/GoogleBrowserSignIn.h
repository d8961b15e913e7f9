#pragma once

#include "core/exceptions/AppException.h"

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class LoopbackReplyHandler;
class OAuthNetworkAccessManager;
class QOAuth2AuthorizationCodeFlow;

// One desktop Google sign-in: the authorization-code flow with PKCE (S256) in the system browser,
// the redirect caught by a listener on 127.0.0.1, the code exchanged for tokens, and the ID token
// handed out. It ends once: with the ID token, silently (the user cancelled, the wait ran out, the
// caller gave up) or with a failure; then the listener is closed.
class GoogleBrowserSignIn : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString clientId;
        // Optional; Google's desktop clients send it, it is no secret from the user's machine, and it
        // is never logged.
        QString clientSecret;
        QUrl authorizationUrl;
        QUrl tokenUrl;
    };

    // How long the station waits for the browser.
    static constexpr int waitMs = 5 * 60 * 1000;

    GoogleBrowserSignIn(
        const Settings& settings, const QSslConfiguration& ssl, const QString& doneText, QObject* parent = nullptr);
    ~GoogleBrowserSignIn() override;

    // Listens on loopback and opens the authorization page in the browser; false when no port
    // could be opened (the attempt has then ended with a failure).
    bool start();
    // Ends the wait silently.
    void cancel();

    bool isFinished() const { return m_finished; }
    const std::optional<QString>& idToken() const { return m_idToken; }
    const ExceptionPtr& failure() const { return m_failure; }

Q_SIGNALS:
    void finished();

private:
    void finish(std::optional<QString> idToken, ExceptionPtr failure);
    void onGranted();
    void onError(const QString& error, const QString& description);

    OAuthNetworkAccessManager* m_network;
    QOAuth2AuthorizationCodeFlow* m_flow;
    LoopbackReplyHandler* m_handler;
    QTimer m_timeout;
    QByteArray m_codeVerifier;
    bool m_finished = false;
    std::optional<QString> m_idToken;
    ExceptionPtr m_failure;
};
