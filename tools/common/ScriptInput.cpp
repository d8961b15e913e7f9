/*
 * Reads standard input on the event loop and emits each complete line that parses as a JSON
 * object. Any partial line stays in m_pending until a later read completes it.
 */
#include "ScriptInput.h"

#include "EventLog.h"

#include <QSocketNotifier>

#include <unistd.h>

ScriptInput::ScriptInput(QObject* parent)
    : QObject(parent)
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ScriptInput::readAvailable);
}

void ScriptInput::readAvailable()
{
    char buffer[4096];
    const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // A read error counts as end of input too. Disabling the notifier stops further activations on
    // the closed descriptor.
    if (size <= 0) {
        // End of input: the tool goes on running until it is stopped, unless told to end with it.
        m_notifier->setEnabled(false);
        Q_EMIT ended();
        return;
    }
    m_pending.append(buffer, qsizetype(size));
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        // With exceptions off, bad JSON parses to a discarded value. That value is not an object,
        // so it is logged like a scalar or an array.
        const auto parsed = nlohmann::ordered_json::parse(line.toStdString(), nullptr, false);
        if (!parsed.is_object()) {
            EventLog::write({ { "event", "scriptError" }, { "line", line.toStdString() } });
            continue;
        }
        Q_EMIT command(parsed);
    }
}
