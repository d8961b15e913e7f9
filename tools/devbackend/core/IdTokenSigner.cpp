/*
 * Issues and checks HS256 JSON Web Tokens shaped like an identity provider's ID tokens. Header and
 * claims are JSON encoded as unpadded base64url, and the signature is HMAC-SHA256 over
 * "header.claims" with a key kept in the database. verify accepts only tokens this key signed,
 * then checks algorithm, expiry, issuer and audience, and yields the e-mail.
 */
#include "core/IdTokenSigner.h"

#include "core/PasswordHasher.h"
#include "core/StoredSecret.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace {

constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodePart(const nlohmann::ordered_json& value)
{
    return QByteArray::fromStdString(value.dump()).toBase64(base64url);
}

std::optional<nlohmann::json> decodePart(const QByteArray& part)
{
    const auto result = QByteArray::fromBase64Encoding(part, base64url | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    const QByteArray& text = result.decoded;
    // Parsing runs without exceptions: unparsable text yields a discarded value, which is not an
    // object, so bad base64 and anything other than a JSON object both give nothing.
    nlohmann::json value = nlohmann::json::parse(text.cbegin(), text.cend(), nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    return value;
}

} // namespace

IdTokenSigner::IdTokenSigner(Database& database)
    : m_key(StoredSecret::key(database, "id-token-key"))
{ }

QByteArray IdTokenSigner::sign(const QByteArray& signingInput) const
{
    return QMessageAuthenticationCode::hash(signingInput, m_key, QCryptographicHash::Sha256).toBase64(base64url);
}

QString IdTokenSigner::issue(const QString& issuer, const QString& audience, const QString& email, qint64 nowMs) const
{
    // JWT times are whole seconds, truncated: nowMs 1700000000999 gives iat 1700000000.
    const qint64 now = nowMs / 1000;
    nlohmann::ordered_json claims;
    claims["iss"] = issuer.toStdString();
    claims["aud"] = audience.toStdString();
    // A stable subject per address, as a provider's account id would be.
    claims["sub"]
        = QCryptographicHash::hash(email.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(32).toStdString();
    claims["email"] = email.toStdString();
    claims["email_verified"] = true;
    claims["iat"] = now;
    claims["exp"] = now + lifetimeSeconds;
    const QByteArray signingInput = encodePart({ { "alg", "HS256" }, { "typ", "JWT" } }) + '.' + encodePart(claims);
    return QString::fromLatin1(signingInput + '.' + sign(signingInput));
}

std::optional<QString> IdTokenSigner::verify(
    const QString& token, const QString& issuer, const QStringList& audiences, qint64 nowMs) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    // The signature is checked over the raw parts before anything is decoded, so claims are read
    // only from tokens this key produced.
    if (!PasswordHasher::constantTimeEquals(sign(signingInput), parts[2]))
        return std::nullopt;
    const auto header = decodePart(parts[0]);
    const auto claims = decodePart(parts[1]);
    if (!header || !claims || header->value("alg", "") != "HS256")
        return std::nullopt;
    const auto text = [&claims](const char* key) {
        const auto it = claims->find(key);
        return it != claims->end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    const auto expires = claims->find("exp");
    // The expiry must be an integer claim strictly later than now: exp 100 fails at nowMs 100000.
    if (expires == claims->end() || !expires->is_number_integer() || expires->get<qint64>() * 1000 <= nowMs)
        return std::nullopt;
    const QString email = text("email");
    // Both iss and aud must be JSON strings; an aud array reads as empty and matches only if
    // audiences holds an empty entry.
    if (text("iss") != issuer || !audiences.contains(text("aud")) || email.isEmpty())
        return std::nullopt;
    return email;
}
