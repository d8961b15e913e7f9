#include "logging/LogEntity.h"

#include <QDateTime>

LogEntity LogEntity::make(LogLevel level, LogType type, QString message)
{
    LogEntity entity;
    entity.level = static_cast<int>(level);
    entity.timestamp = QDateTime::currentMSecsSinceEpoch();
    entity.type = static_cast<int>(type);
    entity.message = std::move(message);
    return entity;
}

QString LogEntity::print() const
{
    const QString time = QDateTime::fromMSecsSinceEpoch(timestamp).toLocalTime().toString(QStringLiteral("dd.MM.yy HH:mm:ss.zzz"));
    return logLevelLabel(getLevel()) + QLatin1Char(' ') + time + QLatin1Char(' ') + logTypeName(getType()).toUpper()
        + QStringLiteral(": ") + message;
}
