#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class Database;

// Clip download URLs carry an expiry time and a signature instead of a bearer header: a media player
// streams them as they are, and a URL that leaks stops working once it expires.
class ClipUrlSigner {
public:
    // The signing key lives in the database, so URLs handed out before a restart stay valid.
    explicit ClipUrlSigner(Database& database);

    QString url(const QUrl& baseUrl, const QString& clipUuid, qint64 expiresAtMs) const;
    bool verify(const QString& clipUuid, const QString& expires, const QString& signature, qint64 nowMs) const;

private:
    QByteArray sign(const QString& clipUuid, qint64 expiresAtMs) const;

    QByteArray m_key;
};
