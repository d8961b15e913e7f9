/*
 * Sends JSON posts, multipart form posts and deletions to paths under the backend's API prefix.
 * Each request carries the API key, an optional bearer token, and the CA file when one is set.
 * handle waits for each reply and calls either onReply with a JSON object or onFailure with the
 * HTTP status and a text, one of them per finished reply.
 */
#include "UnitBackendClient.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace {
const QString kApiPrefix = QStringLiteral("wimsy2-controller/v1/");
} // namespace

UnitBackendClient::UnitBackendClient(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{ }

QUrl UnitBackendClient::apiUrl(const QString& path) const
{
    // The prefix is relative. A root whose path ends in "/api/" gives
    // ".../api/wimsy2-controller/v1/" plus the path, while a root without a trailing slash has its
    // last path segment replaced.
    return m_settings.backend.resolved(QUrl(kApiPrefix + path));
}

QString UnitBackendClient::textOf(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    // A missing key or a non-string value gives an empty string, which callers treat as absent.
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

QNetworkRequest UnitBackendClient::request(const QUrl& url, const QString& bearer) const
{
    QNetworkRequest request(url);
    request.setRawHeader("X-API-Key", m_settings.apiKey.toUtf8());
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    // The CA file is read for each request and added to the default roots, not in place of them.
    if (!m_settings.caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_settings.caFile);
        request.setSslConfiguration(ssl);
    }
    return request;
}

void UnitBackendClient::post(
    const QString& path, const nlohmann::ordered_json& body, const QString& bearer, Reply onReply, Failure onFailure)
{
    QNetworkRequest json = request(apiUrl(path), bearer);
    json.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    handle(
        m_network.post(json, QByteArray::fromStdString(body.dump())), path, std::move(onReply), std::move(onFailure));
}

void UnitBackendClient::postForm(
    const QString& path, QHttpMultiPart* form, const QString& bearer, Reply onReply, Failure onFailure)
{
    QNetworkReply* reply = m_network.post(request(apiUrl(path), bearer), form);
    // Making the reply the form's parent keeps the form, and the file parented to it, alive until
    // the reply is deleted.
    form->setParent(reply);
    handle(reply, path, std::move(onReply), std::move(onFailure));
}

void UnitBackendClient::remove(
    const QString& path, const QUrlQuery& query, const QString& bearer, Reply onReply, Failure onFailure)
{
    QUrl url = apiUrl(path);
    url.setQuery(query);
    handle(m_network.deleteResource(request(url, bearer)), path, std::move(onReply), std::move(onFailure));
}

void UnitBackendClient::handle(QNetworkReply* reply, const QString& what, Reply onReply, Failure onFailure)
{
    connect(reply, &QNetworkReply::finished, this,
        [reply, what, onReply = std::move(onReply), onFailure = std::move(onFailure)] {
            // deleteLater leaves the reply readable for the rest of this handler.
            reply->deleteLater();
            const QByteArray text = reply->readAll();
            // The status is 0 when no HTTP response arrived, as on a connection failure.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError) {
                onFailure(status,
                    what + QStringLiteral(": ") + reply->errorString() + QStringLiteral(" ") + QString::fromUtf8(text));
                return;
            }
            // An empty answer (a deletion) is an empty object.
            const auto parsed = text.isEmpty() ? nlohmann::ordered_json::object()
                                               : nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
            if (!parsed.is_object()) {
                onFailure(status, what + QStringLiteral(": not a JSON object"));
                return;
            }
            onReply(parsed);
        });
}
