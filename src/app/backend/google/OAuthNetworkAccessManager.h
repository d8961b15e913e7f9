#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>

// The network of the Google sign-in's token request. The OAuth flow makes its requests itself, so
// the deployment's extra certificate authority (WIMSY_CA_FILE) is put on each one here, as the
// backend's HTTP client does for its calls.
class OAuthNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit OAuthNetworkAccessManager(QSslConfiguration ssl, QObject* parent = nullptr);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override;

private:
    QSslConfiguration m_ssl;
};
