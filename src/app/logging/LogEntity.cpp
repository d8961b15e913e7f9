/*
 * Builds log records, converts them to and from the column-keyed maps that DatabaseHelper::query
 * returns, and formats the display line.
 */
#include "logging/LogEntity.h"

#include <QDateTime>

// The timestamp is taken here, on the caller's thread when the record is made, not when the writer
// thread later stores it.
LogEntity LogEntity::make(LogLevel level, LogType type, QString message)
{
    LogEntity entity;
    entity.level = static_cast<int>(level);
    entity.timestamp = QDateTime::currentMSecsSinceEpoch();
    entity.type = static_cast<int>(type);
    entity.message = std::move(message);
    return entity;
}

QVariantMap LogEntity::toMap() const
{
    QVariantMap map {
        { QStringLiteral("level"), level },
        { QStringLiteral("timestamp"), timestamp },
        { QStringLiteral("type"), type },
        { QStringLiteral("message"), message },
    };
    if (id)
        map.insert(QStringLiteral("id"), *id);
    return map;
}

// Missing keys give zero or an empty message. The id stays empty when it is absent or is SQL NULL,
// which query() returns as an invalid QVariant.
LogEntity LogEntity::fromMap(const QVariantMap& map)
{
    LogEntity entity;
    const QVariant id = map.value(QStringLiteral("id"));
    if (id.isValid() && !id.isNull())
        entity.id = id.toLongLong();
    entity.level = map.value(QStringLiteral("level")).toInt();
    entity.timestamp = map.value(QStringLiteral("timestamp")).toLongLong();
    entity.type = map.value(QStringLiteral("type")).toInt();
    entity.message = map.value(QStringLiteral("message")).toString();
    return entity;
}

// The time is shown in the local zone, so the same record prints differently under another time
// zone.
QString LogEntity::print() const
{
    const QString time
        = QDateTime::fromMSecsSinceEpoch(timestamp).toLocalTime().toString(QStringLiteral("dd.MM.yy HH:mm:ss.zzz"));
    return logLevelLabel(getLevel()) + QLatin1Char(' ') + time + QLatin1Char(' ') + logTypeName(getType()).toUpper()
        + QStringLiteral(": ") + message;
}
