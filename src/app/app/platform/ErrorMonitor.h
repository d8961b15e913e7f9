#pragma once

#include <functional>

// The outside error monitor that runs the user interface. The Linux build has none yet: it runs
// the user interface directly and says so at debug level.
class ErrorMonitor {
public:
    static void run(const std::function<void()>& appRunner);
};
