#pragma once

#include <QByteArray>
#include <QString>

// Unpredictable values from the system's random source: ids, tokens, pairing codes, salts.
class RandomSource {
public:
    static QByteArray bytes(int count);
    static QString uuid();
    // 32 random bytes as unpadded base64url text.
    static QString token();
    // A text of the given number of decimal digits, leading zeros included.
    static QString digits(int count);
};
