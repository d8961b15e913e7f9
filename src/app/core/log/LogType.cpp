/*
 * Gives each log category the lowercase name used when a record is printed.
 */
#include "core/log/LogType.h"

QString logTypeName(LogType type)
{
    // Each enumerator has its own case; a new type without a case here leaves the switch and gets
    // the empty name.
    switch (type) {
    case LogType::error:
        return QStringLiteral("error");
    case LogType::flow:
        return QStringLiteral("flow");
    case LogType::http:
        return QStringLiteral("http");
    case LogType::mqtt:
        return QStringLiteral("mqtt");
    case LogType::firebase:
        return QStringLiteral("firebase");
    case LogType::webrtc:
        return QStringLiteral("webrtc");
    case LogType::billing:
        return QStringLiteral("billing");
    case LogType::restart:
        return QStringLiteral("restart");
    case LogType::discovery:
        return QStringLiteral("discovery");
    case LogType::memory:
        return QStringLiteral("memory");
    case LogType::subject:
        return QStringLiteral("subject");
    case LogType::pairing:
        return QStringLiteral("pairing");
    }
    // A value cast from an unknown stored index also ends here, with an empty name.
    return QString();
}
