/*
 * Runs one camera unit as a child process with the scripted flags appended, writes JSON commands
 * to its standard input, and collects each newline-terminated JSON object it prints into an event
 * list. Output is read when QProcess signals it and also whenever events, count or the waits ask,
 * so the list is current even before a signal has been delivered. The waits spin the event loop
 * through QTest::qWaitFor. Stopping resumes a paused unit before signalling it, and the destructor
 * kills a unit that did not stop cleanly.
 */
#include "CameraUnitProcess.h"

#include <QDeadlineTimer>
#include <QTest>

#include <csignal>

CameraUnitProcess::CameraUnitProcess(QStringList arguments)
{
    // The unit's own diagnostics (GStreamer, Paho) go to the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // m_process is the sender and goes with this object, so the connection never outlives the
    // captured this.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readEvents(); });
    // A failed start is not reported here; it shows later as a process that is NotRunning.
    m_process.start(executablePath(), arguments << QStringLiteral("--script") << QStringLiteral("--end-with-input"));
    m_process.waitForStarted(10000);
}

CameraUnitProcess::~CameraUnitProcess()
{
    // stop returns false both when the unit outlives the wait and when it ended with a nonzero
    // code.
    if (m_process.state() != QProcess::NotRunning && !stop()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString CameraUnitProcess::executablePath()
{
    return qEnvironmentVariable("WIMSY_BUILD_DIR") + QStringLiteral("/bin/wimsy-camera-unit");
}

QStringList CameraUnitProcess::argumentsFor(
    const MosquittoProcess& broker, const QString& group, const QString& deviceId, const QStringList& subjects)
{
    QStringList arguments { QStringLiteral("--broker"), QStringLiteral("mqtts://localhost:%1").arg(broker.port()),
        QStringLiteral("--ca-file"), broker.caFile(), QStringLiteral("--user"), broker.user(),
        QStringLiteral("--password"), broker.password(), QStringLiteral("--group"), group,
        QStringLiteral("--device-id"), deviceId, QStringLiteral("--name"), QStringLiteral("Unit ") + deviceId,
        QStringLiteral("--synthetic-audio"), QStringLiteral("--ice-address"), QStringLiteral("127.0.0.1") };
    for (const QString& subject : subjects)
        arguments << QStringLiteral("--subject") << subject;
    return arguments;
}

void CameraUnitProcess::readEvents()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    // A trailing partial line stays in m_pending for the next read: {"event":"a"}\n{"ev yields one
    // event and keeps {"ev.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        // With exceptions off, malformed text parses to a discarded value; that, and valid JSON
        // that is not an object such as 42, is warned about and dropped.
        auto event = nlohmann::ordered_json::parse(line.toStdString(), nullptr, false);
        if (event.is_object())
            m_events.append(std::move(event));
        else
            qWarning("camera unit printed a line that is not an event: %s", line.constData());
    }
}

const QList<CameraUnitProcess::Event>& CameraUnitProcess::events()
{
    readEvents();
    return m_events;
}

int CameraUnitProcess::count(const Predicate& predicate)
{
    const auto& all = events();
    return int(std::count_if(all.begin(), all.end(), predicate));
}

bool CameraUnitProcess::waitFor(const Predicate& predicate, int timeoutMs)
{
    // count rescans every event on each poll, so an event that arrived before this call satisfies
    // it at once.
    return QTest::qWaitFor([&] { return count(predicate) > 0; }, timeoutMs);
}

bool CameraUnitProcess::waitForEvent(const char* name, int timeoutMs)
{
    return waitFor(named(name), timeoutMs);
}

void CameraUnitProcess::printEvents()
{
    for (const Event& event : events()) {
        const std::string name = event.value("event", "");
        if (name != "published" && name != "received" && name != "talkback" && name != "feedback")
            qInfo("unit: %s", event.dump().c_str());
    }
}

void CameraUnitProcess::send(const nlohmann::ordered_json& command)
{
    m_process.write(QByteArray::fromStdString(command.dump() + '\n'));
    m_process.waitForBytesWritten(5000);
}

void CameraUnitProcess::signal(int signal)
{
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), signal);
}

bool CameraUnitProcess::stop(int signal)
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    // A unit a test has stopped (SIGSTOP) hears nothing until it runs again.
    ::kill(pid_t(m_process.processId()), SIGCONT);
    ::kill(pid_t(m_process.processId()), signal);
    return waitForExit();
}

bool CameraUnitProcess::waitForExit(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning
        && !QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
        return false;
    // Drains output written just before the exit so that events() includes the unit's last lines.
    readEvents();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

int CameraUnitProcess::exitCode() const
{
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

CameraUnitProcess::Predicate CameraUnitProcess::received(const QString& subtype, const QString& sender)
{
    return [subtype = subtype.toStdString(), sender = sender.toStdString()](const Event& event) {
        // The arguments are converted once when the predicate is made; all three fields must match
        // exactly.
        return event.value("event", "") == "received" && event.value("subtype", "") == subtype
            && event.value("sender", "") == sender;
    };
}

CameraUnitProcess::Predicate CameraUnitProcess::named(const char* name)
{
    return [name = std::string(name)](const Event& event) { return event.value("event", "") == name; };
}
