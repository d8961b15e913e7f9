#pragma once

#include <QString>

// Ordered log levels; records store the index.
enum class LogLevel { verbose = 0, debug = 1, info = 2, warning = 3, error = 4 };

// The pictograph at the head of a printed log line.
QString logLevelLabel(LogLevel level);
