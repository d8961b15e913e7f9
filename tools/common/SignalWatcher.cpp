/*
 * Turns SIGINT and SIGTERM into stopRequested through a self-pipe: the handler writes one byte,
 * and a socket notifier on the read end drains the pipe and emits on the event loop.
 */
#include "SignalWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int SignalWatcher::s_pipe[2] = { -1, -1 };

SignalWatcher::SignalWatcher(QObject* parent)
    : QObject(parent)
{
    // On failure no handler is installed, so both signals keep their default action.
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(s_pipe[0], &byte, 1) > 0) { }
        Q_EMIT stopRequested();
    });
    struct sigaction action = {};
    action.sa_handler = &SignalWatcher::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void SignalWatcher::onSignal(int)
{
    // Only async-signal-safe work here: one byte into the pipe, the event loop does the rest.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(s_pipe[1], &byte, 1);
}
