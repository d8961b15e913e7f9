#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>

// A blocking HTTP client for tests: each call sends one request through QNetworkAccessManager, spins
// the event loop until the answer is complete and hands back status, headers and body. Redirects are
// handed back too, not followed.
class TestHttpClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Reply {
        int status = 0;
        QByteArray body;
        Headers headers;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;

        QByteArray header(const QByteArray& name) const;
        QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    };

    explicit TestHttpClient(const QSslConfiguration& ssl = QSslConfiguration::defaultConfiguration());

    Reply send(const QByteArray& method, const QUrl& url, const QByteArray& body = {}, const Headers& headers = {});
    Reply get(const QUrl& url, const Headers& headers = {}) { return send("GET", url, {}, headers); }
    Reply post(const QUrl& url, const QByteArray& body, const Headers& headers = {})
    {
        return send("POST", url, body, headers);
    }
    Reply put(const QUrl& url, const QByteArray& body, const Headers& headers = {})
    {
        return send("PUT", url, body, headers);
    }
    Reply remove(const QUrl& url, const QByteArray& body = {}, const Headers& headers = {})
    {
        return send("DELETE", url, body, headers);
    }
    // A multipart/form-data upload of one file field, as the station sends a picture, followed by any
    // plain text fields.
    Reply postFile(const QUrl& url, const QString& field, const QString& fileName, const QByteArray& contentType,
        const QByteArray& data, const Headers& headers = {}, const QList<QPair<QString, QByteArray>>& fields = {});

    static Headers bearer(const QString& accessToken);
    static Headers apiKey(const QString& key);

private:
    QNetworkRequest request(const QUrl& url, const Headers& headers) const;
    Reply wait(QNetworkReply* reply);

    QNetworkAccessManager m_manager;
    QSslConfiguration m_ssl;
};
