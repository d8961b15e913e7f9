#pragma once

#include "backend/http/HttpCall.h"
#include "backend/http/HttpInterceptor.h"
#include "backend/http/HttpOutcome.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <vector>

class QNetworkReply;

// The one HTTP client all backend calls share, on the UI event loop. Every call runs the
// interceptors in order, is sent with the default headers and TLS verification, and ends as an
// answer with a status in 200–299 or as a failure of a known kind; it never throws.
class HttpClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The backend root, ending with "/".
        QString baseUrl;
        int connectTimeoutMs = 5000;
        int receiveTimeoutMs = 30000;
        // Sent on every call unless the call sets the same header itself.
        RequestOptions::Headers defaultHeaders;
        // The system's trusted authorities, plus the extra one of the deployment.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    };

    explicit HttpClient(QObject* parent = nullptr);
    explicit HttpClient(Options options, QObject* parent = nullptr);
    ~HttpClient() override;

    const Options& options() const { return m_options; }
    void setOptions(Options options) { m_options = std::move(options); }
    void addInterceptor(std::unique_ptr<HttpInterceptor> interceptor);

    // Runs the call through the interceptors and the network.
    QCoro::Task<HttpOutcome> fetch(HttpCall call);

    // The system's authorities plus the PEM certificates of caFile (WIMSY_CA_FILE); an unreadable
    // file adds nothing and is logged.
    static QSslConfiguration sslConfiguration(const QString& caFile);

Q_SIGNALS:
    // The backend refused to renew the session: whoever owns the session forgets it. The refused
    // call still ends as UnauthorizedException.
    void sessionEnded();

private:
    QUrl urlOf(const HttpCall& call) const;
    QCoro::Task<HttpOutcome> transmit(const HttpCall& call);

    Options m_options;
    QNetworkAccessManager m_manager;
    std::vector<std::unique_ptr<HttpInterceptor>> m_interceptors;
};
