#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// Whether one monitored child can still be heard. Sound is the proof of life: the guard is live
// while the unit's sound arrived within the last 3 s. The unit's own messages (statuses, ping and
// pong, ICE coming up) only tell why the sound stopped: the unit still reports (`sound`, a frozen
// capture) or nothing comes from it either (`unreachable`). A unit that says bye has `left` at
// once; a subject never heard 20 s after monitoring began has `noUnit`. While the parent has muted
// the child a unit may stop sending, so then any evidence within 10 s counts as heard.
//
// The evidence arrives stamped with a monotonic clock in milliseconds (the same one `clock` reads);
// the state is judged every 500 ms, or on `evaluate()` in tests that drive a clock of their own.
class SubjectLiveness : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its subject view model")
    // "starting", "live" or "lost".
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    // While lost: "sound", "unreachable", "left" or "noUnit"; empty otherwise.
    Q_PROPERTY(QString reason READ reasonName NOTIFY stateChanged)
    Q_PROPERTY(bool lost READ isLost NOTIFY stateChanged)
    // Age of the last sound (of the last evidence while muted) in whole seconds; -1 before any.
    Q_PROPERTY(int lastHeardSeconds READ lastHeardSeconds NOTIFY lastHeardChanged)
    // Live again while the alarm for its loss still sounds.
    Q_PROPERTY(bool restored READ restored NOTIFY restoredChanged)
public:
    enum class State { starting, live, lost };
    enum class Reason { none, sound, unreachable, left, noUnit };
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kSoundWindowMs = 3000;
    static constexpr qint64 kUnitWindowMs = 2000;
    static constexpr qint64 kMutedWindowMs = 10000;
    static constexpr qint64 kNeverHeardMs = 20000;
    static constexpr int kEvaluationMs = 500;

    // The monotonic clock of the evidence: std::chrono::steady_clock in milliseconds.
    static qint64 monotonicMs();
    static QString stateName(State state);
    static QString reasonName(Reason reason);

    // Monitoring begins now. Without a clock the steady clock is read and a timer evaluates every
    // 500 ms; with one, the caller evaluates.
    explicit SubjectLiveness(QString subjectId, Clock clock = {}, QObject* parent = nullptr);

    const QString& subjectId() const { return m_subjectId; }
    qint64 now() const { return m_clock(); }

    // Evidence, each with the moment it was seen.
    void noteSound(qint64 atMs);
    void noteUnit(qint64 atMs);
    void noteLeft(qint64 atMs);
    void noteMediaEnded(qint64 atMs);
    // Read at each evaluation: the moment of the newest sound, if any (the peer connection's stamp).
    std::function<std::optional<qint64>()> soundStamp;
    void setMuted(bool muted);
    void stop();

    void evaluate();

    State state() const { return m_state; }
    Reason reason() const { return m_reason; }
    QString stateName() const { return stateName(m_state); }
    QString reasonName() const { return reasonName(m_reason); }
    bool isLost() const { return m_state == State::lost; }
    // While lost: when the loss began (sound due but missing, the bye, the end of the media).
    qint64 lostSince() const { return m_lostSince; }
    // Counts the losses so far: each new one after live or starting gets the next number.
    int lossNumber() const { return m_lossNumber; }
    int lastHeardSeconds() const { return m_lastHeardSeconds; }
    bool restored() const { return m_restored; }
    void setRestored(bool restored);

Q_SIGNALS:
    void stateChanged();
    void lastHeardChanged();
    void restoredChanged();

private:
    std::optional<qint64> lastEvidence() const;

    QString m_subjectId;
    Clock m_clock;
    QTimer m_timer;
    qint64 m_startedAt = 0;
    std::optional<qint64> m_lastSound;
    std::optional<qint64> m_lastUnit;
    std::optional<qint64> m_leftAt;
    std::optional<qint64> m_mediaEndedAt;
    std::optional<qint64> m_unmutedAt;
    bool m_muted = false;

    State m_state = State::starting;
    Reason m_reason = Reason::none;
    qint64 m_lostSince = 0;
    int m_lossNumber = 0;
    int m_lastHeardSeconds = -1;
    bool m_restored = false;
};
