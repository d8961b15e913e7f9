#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>

class QHttpMultiPart;
class QNetworkReply;

// The unit's HTTP calls to the development backend: every request carries the API key, trusts the
// given certificate authority and, when a token is given, the account's bearer token. An answer
// comes back as a JSON object (an empty answer as an empty one); anything else as a failure with
// the HTTP status (0 when no answer came) and a text naming the call.
class UnitBackendClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QUrl backend; // root URL ending with "/"
        QString apiKey;
        QString caFile;
    };
    using Reply = std::function<void(const nlohmann::ordered_json&)>;
    using Failure = std::function<void(int status, const QString& error)>;

    explicit UnitBackendClient(Settings settings, QObject* parent = nullptr);

    // path is below the API prefix "wimsy2-controller/v1/".
    void post(const QString& path, const nlohmann::ordered_json& body, const QString& bearer, Reply onReply,
        Failure onFailure);
    // Sends the form and takes it over.
    void postForm(const QString& path, QHttpMultiPart* form, const QString& bearer, Reply onReply, Failure onFailure);
    void remove(const QString& path, const QUrlQuery& query, const QString& bearer, Reply onReply, Failure onFailure);
    // A resource below the API prefix.
    QUrl apiUrl(const QString& path) const;
    // The text under key of an answer; empty when it is missing or no text.
    static QString textOf(const nlohmann::ordered_json& object, const char* key);

private:
    QNetworkRequest request(const QUrl& url, const QString& bearer) const;
    void handle(QNetworkReply* reply, const QString& what, Reply onReply, Failure onFailure);

    Settings m_settings;
    QNetworkAccessManager m_network;
};
