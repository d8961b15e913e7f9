#pragma once

#include "core/log/LogLevel.h"
#include "core/log/LogType.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One log record as it is stored: level and type by index, time in milliseconds since the epoch.
struct LogEntity {
    std::optional<qint64> id;
    int level = 0;
    qint64 timestamp = 0;
    int type = 0;
    QString message;

    static LogEntity make(LogLevel level, LogType type, QString message);

    // The stored form: "level", "timestamp", "type", "message", and "id" only once the table gave one.
    QVariantMap toMap() const;
    static LogEntity fromMap(const QVariantMap& map);

    LogLevel getLevel() const { return static_cast<LogLevel>(level); }
    LogType getType() const { return static_cast<LogType>(type); }

    // The display line: label, local time "dd.MM.yy HH:mm:ss.SSS", TYPE, ": ", message.
    QString print() const;

    bool operator==(const LogEntity&) const = default;
};
