#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The identity provider's ID tokens: JWTs signed with HMAC-SHA256 under a key of the backend's own,
// carrying who signed in ("email") for which client ("aud") and for how long ("exp").
class IdTokenSigner {
public:
    static constexpr qint64 lifetimeSeconds = 10 * 60;

    explicit IdTokenSigner(Database& database);

    QString issue(const QString& issuer, const QString& audience, const QString& email, qint64 nowMs) const;
    // The e-mail of a token this backend signed for the issuer and one of the audiences that has not
    // expired; nothing for any other text.
    std::optional<QString> verify(
        const QString& token, const QString& issuer, const QStringList& audiences, qint64 nowMs) const;

private:
    QByteArray sign(const QByteArray& signingInput) const;

    QByteArray m_key;
};
