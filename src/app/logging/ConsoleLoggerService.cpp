/*
 * Writes each record's display line and its newline to stderr in one call, and only when enabled.
 */
#include "logging/ConsoleLoggerService.h"

#include <cstdio>

void ConsoleLoggerService::log(const LogEntity& entity)
{
    if (!m_enabled)
        return;
    const QByteArray line = entity.print().toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}
