#pragma once

#include "features/monitoring/liveness/AlarmSound.h"
#include "features/monitoring/liveness/SubjectLiveness.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

// Wakes the parent: once a watched subject has been lost for 9 s (at most 12 s after its sound
// stopped), the chime plays every 4 s until the parent acknowledges. Acknowledging covers every
// loss of that moment; a subject lost again after being live raises the alarm again. A subject that
// recovers keeps the alarm until it is acknowledged (it shows as restored); a subject that leaves
// monitoring takes its loss along, and with no loss left the alarm falls silent by itself.
class LivenessAlarm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a service of the station")
    Q_PROPERTY(bool sounding READ sounding NOTIFY changed)
    // The subjects the alarm sounds for, in the order they were raised.
    Q_PROPERTY(QStringList subjectIds READ subjectIds NOTIFY changed)
    // Those of them that are still lost (the others have been restored).
    Q_PROPERTY(QStringList unheardSubjectIds READ unheardSubjectIds NOTIFY changed)
public:
    static constexpr qint64 kLostBeforeAlarmMs = 9000;
    static constexpr qint64 kRepeatMs = 4000;

    // Without a clock the alarm reads the steady clock and evaluates every 500 ms while it watches
    // a subject; with one, the caller evaluates.
    explicit LivenessAlarm(
        std::unique_ptr<AlarmSound> sound, SubjectLiveness::Clock clock = {}, QObject* parent = nullptr);
    ~LivenessAlarm() override;

    void track(SubjectLiveness* subject);
    void untrack(SubjectLiveness* subject);
    Q_INVOKABLE void acknowledge();
    void evaluate();

    bool sounding() const { return !m_raised.isEmpty(); }
    QStringList subjectIds() const;
    QStringList unheardSubjectIds() const;
    // Chimes of the alarm now sounding (0 when silent).
    int plays() const { return m_plays; }

Q_SIGNALS:
    void changed();

private:
    void play(qint64 now);
    void silence();

    std::unique_ptr<AlarmSound> m_sound;
    SubjectLiveness::Clock m_clock;
    bool m_ownTimer = false;
    QTimer m_timer;
    QList<QPointer<SubjectLiveness>> m_subjects;
    // Per subject, the loss the parent has acknowledged.
    QMap<SubjectLiveness*, int> m_acknowledged;
    QList<QPointer<SubjectLiveness>> m_raised;
    int m_plays = 0;
    qint64 m_lastPlay = 0;
    bool m_failureSaid = false;
};
