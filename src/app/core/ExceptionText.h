#pragma once

#include <QString>

#include <exception>

// The text of whatever was thrown, for a log line: our exceptions' own text, a standard
// exception's what(), or "unknown error".
QString exceptionText(std::exception_ptr thrown);
