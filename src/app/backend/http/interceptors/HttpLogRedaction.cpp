#include "backend/http/interceptors/HttpLogRedaction.h"

#include <QSet>
#include <QStringList>
#include <QUrlQuery>

#include <set>
#include <string>

namespace {

// The calls whose bodies or answers hold passwords, tokens or API keys.
const QSet<QString> notInDetail {
    QStringLiteral("POST wimsy2-controller/v1/feedback"),
    QStringLiteral("PUT wimsy2-controller/v1/users/change_password"),
    QStringLiteral("POST wimsy2-controller/v1/users/register/free"),
    QStringLiteral("POST wimsy2-controller/v1/users/login"),
    QStringLiteral("POST wimsy2-controller/v1/users/login/apple"),
    QStringLiteral("POST wimsy2-controller/v1/users/login/google"),
    QStringLiteral("POST wimsy2-controller/v1/pairing_codes/generate"),
    QStringLiteral("POST wimsy2-controller/v1/refresh_token"),
    QStringLiteral("GET wimsy2-controller/v1/settings"),
    // The upgrade sends a password and answers tokens; the user record carries the tokens.
    QStringLiteral("POST wimsy2-controller/v1/users/upgrade_anonymous"),
    QStringLiteral("GET wimsy2-controller/v1/users/user"),
    // The consumed code answers the account with its tokens.
    QStringLiteral("POST wimsy2-controller/v1/pairing_codes/consume"),
    // Device records carry their platform's API key.
    QStringLiteral("POST wimsy2-controller/v1/devices"),
    QStringLiteral("PUT wimsy2-controller/v1/devices/{deviceId}"),
    QStringLiteral("DELETE wimsy2-controller/v1/devices/{deviceId}/{groupId}"),
    QStringLiteral("GET wimsy2-controller/v1/groups/{groupId}/devices"),
    // Push tokens.
    QStringLiteral("PUT wimsy2-controller/v1/notifications/update"),
    QStringLiteral("POST wimsy2-controller/v1/notifications/subject_subscribe"),
};

const QSet<QString> credentialQueryKeys { QStringLiteral("pairingCode") };

// A signed link (a clip's address) is a credential until it expires: whoever holds it may fetch
// the clip. Its signature parameter is masked, whatever the signing service calls it
// ("signature", "Signature", "X-Amz-Signature", ...).
bool isCredentialQueryKey(const QString& name)
{
    return credentialQueryKeys.contains(name) || name.endsWith(QLatin1String("signature"), Qt::CaseInsensitive);
}

// A text that is an http(s) address with a query, as the clip lists carry them.
bool looksLikeLink(const std::string& text)
{
    return (text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0) && text.find('?') != std::string::npos;
}

const std::set<std::string> credentialKeys { "password", "oldPassword", "newPassword", "accessToken", "refreshToken",
    "token", "apiKey", "fcmToken", "credential" };

} // namespace

namespace HttpLogRedaction {

bool mayLogInDetail(const QString& method, const QString& basePath)
{
    if (basePath.isEmpty())
        return true;
    return !notInDetail.contains(method.toUpper() + QLatin1Char(' ') + basePath);
}

QString uriText(const QUrl& url)
{
    if (!url.hasQuery())
        return url.toString();
    QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    bool masked = false;
    for (auto& [name, value] : items) {
        if (isCredentialQueryKey(name)) {
            value = mask;
            masked = true;
        }
    }
    if (!masked)
        return url.toString();
    QUrlQuery query;
    query.setQueryItems(items);
    QUrl shown(url);
    shown.setQuery(query);
    // The query as it went out (a space stays "%20").
    return shown.toString(QUrl::FullyEncoded);
}

QString headerLine(const QByteArray& name, const QByteArray& value)
{
    const bool secret = name.compare("Authorization", Qt::CaseInsensitive) == 0
        || name.compare("X-API-Key", Qt::CaseInsensitive) == 0;
    return QString::fromLatin1(name) + QLatin1Char(' ') + (secret ? mask : QString::fromUtf8(value));
}

nlohmann::ordered_json maskJson(const nlohmann::ordered_json& value)
{
    if (value.is_object()) {
        nlohmann::ordered_json masked = nlohmann::ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (credentialKeys.count(it.key()) && !it.value().is_null())
                masked[it.key()] = mask.toStdString();
            else
                masked[it.key()] = maskJson(it.value());
        }
        return masked;
    }
    if (value.is_array()) {
        nlohmann::ordered_json masked = nlohmann::ordered_json::array();
        for (const auto& item : value)
            masked.push_back(maskJson(item));
        return masked;
    }
    if (value.is_string() && looksLikeLink(value.get_ref<const std::string&>()))
        return uriText(QUrl(QString::fromStdString(value.get<std::string>()))).toStdString();
    return value;
}

QString bodyText(const QByteArray& body)
{
    try {
        const auto parsed = nlohmann::ordered_json::parse(body.toStdString());
        return QString::fromStdString(maskJson(parsed).dump());
    } catch (const nlohmann::ordered_json::exception&) {
        return QString::fromUtf8(body);
    }
}

} // namespace HttpLogRedaction
