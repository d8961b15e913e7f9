/*
 * Turns key-value entries into query-style text and back, percent-encoding each key and value so
 * that "=", "&" and "?" inside them survive the round trip.
 */
#include "backend/push/NotificationPayload.h"

#include <QUrl>

namespace NotificationPayload {

namespace {

QString percentEncoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString percentDecoded(const QString& text)
{
    // A payload made by encode holds only ASCII, so the Latin-1 conversion loses nothing; the
    // percent escapes are then read back as UTF-8.
    return QUrl::fromPercentEncoding(text.toLatin1());
}

} // namespace

QString encode(const Entries& entries)
{
    QStringList parts;
    for (const auto& [key, value] : entries)
        parts.append(percentEncoded(key) + QLatin1Char('=') + percentEncoded(value));
    return QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

Entries decode(const QString& payload)
{
    // The payload starts with the "?" of a query; only that one is not part of the entries.
    const QString query = payload.startsWith(QLatin1Char('?')) ? payload.mid(1) : payload;
    Entries entries;
    for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // A part with no "=" becomes a key with an empty value; only the first "=" splits, so
        // "a=b=c" gives key "a" and value "b=c".
        if (equals < 0)
            entries.append({ percentDecoded(part), QString() });
        else
            entries.append({ percentDecoded(part.left(equals)), percentDecoded(part.mid(equals + 1)) });
    }
    return entries;
}

std::optional<QString> value(const Entries& entries, const QString& key)
{
    for (const auto& [entryKey, entryValue] : entries) {
        if (entryKey == key)
            return entryValue;
    }
    return std::nullopt;
}

} // namespace NotificationPayload
