#pragma once

#include <QString>

// The English texts of the keys the error dialog needs, until the message catalogue takes over.
class EnglishTexts {
public:
    static QString text(const QString& key);
};
