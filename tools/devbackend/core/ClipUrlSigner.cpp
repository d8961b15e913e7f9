/*
 * Makes and checks clip download URLs whose query carries an expiry time and an HMAC-SHA256
 * signature over the clip id and that time, keyed with a secret kept in the database.
 */
#include "core/ClipUrlSigner.h"

#include "core/PasswordHasher.h"
#include "core/StoredSecret.h"

#include <QMessageAuthenticationCode>
#include <QUrlQuery>

ClipUrlSigner::ClipUrlSigner(Database& database)
    : m_key(StoredSecret::key(database, "clip-url-key"))
{ }

QByteArray ClipUrlSigner::sign(const QString& clipUuid, qint64 expiresAtMs) const
{
    // The newline separates id and time, so each signature covers exactly one pair of clip and
    // expiry.
    const QByteArray message = clipUuid.toUtf8() + '\n' + QByteArray::number(expiresAtMs);
    return QMessageAuthenticationCode::hash(message, m_key, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString ClipUrlSigner::url(const QUrl& baseUrl, const QString& clipUuid, qint64 expiresAtMs) const
{
    QUrl url = baseUrl.resolved(QUrl(QStringLiteral("media/clips/%1.webm").arg(clipUuid)));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("expires"), QString::number(expiresAtMs));
    query.addQueryItem(QStringLiteral("signature"), QString::fromLatin1(sign(clipUuid, expiresAtMs)));
    url.setQuery(query);
    return url.toString();
}

bool ClipUrlSigner::verify(
    const QString& clipUuid, const QString& expires, const QString& signature, qint64 nowMs) const
{
    bool ok = false;
    const qint64 expiresAtMs = expires.toLongLong(&ok);
    // A missing, non-numeric or already passed expiry refuses before any signature is computed; an
    // expiry equal to now counts as passed.
    if (!ok || expiresAtMs <= nowMs)
        return false;
    return PasswordHasher::constantTimeEquals(sign(clipUuid, expiresAtMs), signature.toLatin1());
}
