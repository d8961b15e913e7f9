/*
 * Produces and checks PBKDF2-SHA256 password strings. hash writes the current iteration count into
 * the string, and verify reads the count back from the stored string, so strings made with another
 * count still verify.
 */
#include "core/PasswordHasher.h"

#include "core/RandomSource.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

namespace {

constexpr int iterations = 20000;
constexpr int digestLength = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, digestLength);
}

} // namespace

QString PasswordHasher::hash(const QString& password)
{
    const QByteArray salt = RandomSource::bytes(16);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool PasswordHasher::verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    // Text that does not split into exactly four parts with the expected scheme name fails
    // verification without throwing.
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds <= 0)
        return false;
    // The base64 is not checked separately; whatever it decodes to is simply compared, so damaged
    // text ends in a mismatch.
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEquals(derive(password, salt, rounds), expected);
}

bool PasswordHasher::constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // The length of what is compared (an API key, a digest) is not the secret part.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
