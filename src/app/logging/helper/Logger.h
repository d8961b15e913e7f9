#pragma once

#include "core/log/LogType.h"

#include <QString>

namespace helper {

// The minimal error logger of the error paths: it writes an error record straight into the log
// table, past the configuration filter, the sinks and the record count. The write still happens on
// the log writer thread, so the caller never waits for the database.
class Logger {
public:
    static void error(LogType type, const QString& message);
};

} // namespace helper
