/*
 * Maps each log level to the pictograph printed before its line.
 */
#include "core/log/LogLevel.h"

QString logLevelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::verbose:
        return QStringLiteral("💜");
    case LogLevel::debug:
        return QStringLiteral("💙");
    case LogLevel::info:
        return QStringLiteral("ℹ️");
    case LogLevel::warning:
        return QStringLiteral("⚠️");
    case LogLevel::error:
        return QStringLiteral("🛑");
    }
    // Reached only by a value outside the enumeration, which gets no label.
    return QString();
}
