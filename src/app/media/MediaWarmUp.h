#pragma once

#include <atomic>
#include <thread>

// Loads the media engine's plugins and makes the process's DTLS certificate on a low-priority thread
// of its own, from the program's start. The first connection to a camera unit otherwise pays for
// both on its critical path (≈ 250 ms on a 2-core machine) before the child's first picture; the
// parent signs in and picks a child long before the thread is done.
class MediaWarmUp {
public:
    // Starts the thread; the object's end waits for it (it stops between two steps).
    MediaWarmUp();
    ~MediaWarmUp();
    MediaWarmUp(const MediaWarmUp&) = delete;
    MediaWarmUp& operator=(const MediaWarmUp&) = delete;

    // The same work on the calling thread; `stop` (when given) ends it between two steps.
    static void run(const std::atomic<bool>* stop = nullptr);

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};
