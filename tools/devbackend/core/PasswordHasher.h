#pragma once

#include <QByteArray>
#include <QString>

// Passwords are kept only as salted PBKDF2-SHA256 digests: "pbkdf2-sha256$<iterations>$<salt>$<digest>".
class PasswordHasher {
public:
    static QString hash(const QString& password);
    static bool verify(const QString& password, const QString& stored);
    // Compares without stopping at the first difference, so the time taken tells nothing about a secret.
    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);
};
