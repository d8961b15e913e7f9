#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>


class MasterSubject;

// One watched subject of the probe: its session, reported as JSON lines ("state" at start and after
// every change, "media" every second while a peer connection exists, "controlNotSent", "disposed"),
// and the session's operations by name.
class SessionProbe : public QObject {
    Q_OBJECT
public:
    // The session stays its owner's (the probe's group mode, or a SubjectViewmodel).
    SessionProbe(QString subjectId, MasterSubject* subject, QObject* parent = nullptr);
    ~SessionProbe() override;

    const QString& subjectId() const { return m_subjectId; }
    MasterSubject& subject() { return *m_subject; }

    // Runs one operation of the session with its JSON arguments (enumerations by name, the
    // notification switches as an object); the operation's answer, or null. Throws
    // std::invalid_argument for an unknown name or unfit arguments.
    nlohmann::ordered_json call(const std::string& name, const nlohmann::ordered_json& args);

private Q_SLOTS:
    void scheduleState();

private:
    void printState();
    void printMedia();

    QString m_subjectId;
    MasterSubject* m_subject;
    nlohmann::ordered_json m_lastState;
    bool m_statePending = false;
    QTimer m_mediaTimer;
};
