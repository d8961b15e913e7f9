/*
 * Formats second counts as zero-padded clock strings; hours are never capped at a day.
 */
#include "features/monitoring/TimeFormatting.h"

namespace {

QString twoDigits(qint64 value)
{
    // Padding never truncates, so 100 hours stays "100".
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString formatDuration(qint64 seconds)
{
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds % 3600 / 60) + QLatin1Char(':')
        + twoDigits(seconds % 60);
}

QString formatDurationHoursMinutes(qint64 seconds)
{
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds % 3600 / 60);
}
