#pragma once

#include "MosquittoProcess.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>

// One simulated camera unit (bin/wimsy-camera-unit) as a child process of a test, in scripted mode:
// commands go to its standard input as JSON lines, and the events it prints come back parsed. Stopped
// with SIGTERM (so it says bye) when the object goes; a test that dies closes the unit's standard
// input, which ends the unit too.
class CameraUnitProcess {
public:
    using Event = nlohmann::ordered_json;
    using Predicate = std::function<bool(const Event&)>;

    explicit CameraUnitProcess(QStringList arguments);
    ~CameraUnitProcess();
    CameraUnitProcess(const CameraUnitProcess&) = delete;
    CameraUnitProcess& operator=(const CameraUnitProcess&) = delete;

    static QString executablePath();
    // A unit of the group on this broker, as device `deviceId` watching the subjects; scripted, ended
    // with its input, synthetic sound levels and ICE on loopback.
    static QStringList argumentsFor(const MosquittoProcess& broker, const QString& group, const QString& deviceId,
        const QStringList& subjects);

    // Every event printed so far (the event loop delivers them; QTRY_ loops keep it running).
    const QList<Event>& events();
    int count(const Predicate& predicate);
    // Runs the event loop until an event matches; false after timeoutMs.
    bool waitFor(const Predicate& predicate, int timeoutMs = 20000);
    bool waitForEvent(const char* name, int timeoutMs = 20000);

    // What the unit did, for the reader of a failed run: every event but the repeated traffic
    // (publications, receptions, talk-back and feedback reports).
    void printEvents();

    void send(const nlohmann::ordered_json& command);
    // Sends a signal and returns at once (SIGKILL, SIGSTOP, SIGCONT: faults a test injects).
    void signal(int signal);
    // SIGTERM or SIGINT, then waits for the exit; true when it ended by itself with exit code 0.
    bool stop(int signal = 15);
    bool waitForExit(int timeoutMs = 20000);
    // The exit code once the unit has ended by itself; -1 while it runs or after a crash.
    int exitCode() const;

    // Matchers for the common events.
    static Predicate received(const QString& subtype, const QString& sender);
    static Predicate named(const char* name);

private:
    void readEvents();

    QProcess m_process;
    QByteArray m_pending;
    QList<Event> m_events;
};
