/*
 * Prints each event as one flushed JSON line on standard output.
 */
#include "EventLog.h"

#include <cstdio>

void EventLog::write(const nlohmann::ordered_json& event)
{
    // Indent -1 keeps the dump on one line, and invalid UTF-8 is replaced rather than thrown.
    const std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}
