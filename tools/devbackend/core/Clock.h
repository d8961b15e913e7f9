#pragma once

#include <QDateTime>
#include <QString>

// Wall-clock time in milliseconds since 1970-01-01T00:00:00Z, and its text form in records.
class Clock {
public:
    static qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
    // "2024-05-01T10:00:00.000+0000": the form the station reads clip dates in.
    static QString format(qint64 ms)
    {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
            + QStringLiteral("+0000");
    }
};
