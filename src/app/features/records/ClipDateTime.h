#pragma once

#include <QString>

#include <optional>

// A clip's recording time as the tiles write it: the date (skeleton "yMMMEd") and the time
// (skeleton "jms") in the language's own patterns, in the local time zone. The backend writes
// "2024-05-01T10:20:30.123+0000"; anything else gives two empty texts.
struct ClipDateTime {
    QString date;
    QString time;

    static ClipDateTime of(const std::optional<QString>& createdAt, const QString& languageCode);
};
