/*
 * Fills a catalogue text's placeholder by replacing every occurrence in a copy, so the caller's
 * text stays as it was; numbers become decimal through QString::number.
 */
#include "l10n/FormatString.h"

QString formatStringWithOneArgument(const QString& text, const QString& value)
{
    return QString(text).replace(QStringLiteral("%@"), value);
}

QString formatStringWithOneArgument(const QString& text, qint64 value)
{
    return formatStringWithOneArgument(text, QString::number(value));
}

QString formatStringWithOneNumberArgument(const QString& text, qint64 n)
{
    return QString(text).replace(QStringLiteral("%d"), QString::number(n));
}
