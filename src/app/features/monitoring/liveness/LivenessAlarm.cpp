/*
 * Watches the tracked liveness records and decides when the chime sounds. Each evaluation raises
 * lost subjects that have stayed lost long enough and were not acknowledged. It marks raised
 * subjects that came back as restored, then plays or silences the chime. Evaluations come from the
 * alarm's own timer or from the caller's clock, and also from each tracked record's stateChanged.
 * Records are held through QPointer, so deleted ones drop out at the next evaluation.
 */
#include "features/monitoring/liveness/LivenessAlarm.h"

#include "logging/Logger.h"

LivenessAlarm::LivenessAlarm(std::unique_ptr<AlarmSound> sound, SubjectLiveness::Clock clock, QObject* parent)
    : QObject(parent)
    , m_sound(std::move(sound))
    , m_clock(std::move(clock))
{
    // Only an alarm without a supplied clock starts its own timer, and it does so in track().
    m_ownTimer = !m_clock;
    if (m_ownTimer)
        m_clock = &SubjectLiveness::monotonicMs;
    m_timer.setInterval(SubjectLiveness::kEvaluationMs);
    connect(&m_timer, &QTimer::timeout, this, &LivenessAlarm::evaluate);
}

LivenessAlarm::~LivenessAlarm() = default;

void LivenessAlarm::track(SubjectLiveness* subject)
{
    // A duplicate would connect stateChanged twice and evaluate twice per change.
    if (!subject || m_subjects.contains(subject))
        return;
    m_subjects.append(subject);
    // A lost subject shows that it is back at once, not only at the next tick.
    connect(subject, &SubjectLiveness::stateChanged, this, &LivenessAlarm::evaluate);
    if (m_ownTimer && !m_timer.isActive())
        m_timer.start();
}

void LivenessAlarm::untrack(SubjectLiveness* subject)
{
    if (!subject)
        return;
    // Cuts every connection from the record to this alarm, so a record that has left triggers no
    // further evaluations.
    disconnect(subject, nullptr, this, nullptr);
    m_subjects.removeAll(subject);
    m_acknowledged.remove(subject);
    subject->setRestored(false);
    // The sound stops only when the last raised subject goes, and changed is emitted only if this
    // one was raised.
    if (m_raised.removeAll(subject) > 0) {
        if (m_raised.isEmpty())
            silence();
        Q_EMIT changed();
    }
    if (m_subjects.isEmpty())
        m_timer.stop();
}

void LivenessAlarm::acknowledge()
{
    for (const QPointer<SubjectLiveness>& subject : std::as_const(m_subjects)) {
        if (!subject)
            continue;
        if (subject->isLost())
            m_acknowledged[subject.data()] = subject->lossNumber();
        subject->setRestored(false);
    }
    const bool wasSounding = sounding();
    m_raised.clear();
    silence();
    Logger::log(LogLevel::info, LogType::subject, QStringLiteral("Liveness alarm: acknowledged"));
    if (wasSounding)
        Q_EMIT changed();
}

void LivenessAlarm::evaluate()
{
    const qint64 now = m_clock();
    bool changedNow = false;
    // Records deleted without untrack are removed here, before the loop dereferences them.
    m_subjects.removeAll(nullptr);
    m_raised.removeAll(nullptr);
    for (const QPointer<SubjectLiveness>& subject : std::as_const(m_subjects)) {
        const bool raised = m_raised.contains(subject);
        if (subject->isLost()) {
            if (subject->restored())
                subject->setRestored(false);
            const bool acknowledged = m_acknowledged.value(subject.data(), 0) == subject->lossNumber();
            // For example, lost at 10 000 ms on the clock: at 18 500 the check fails because 8 500
            // < 9 000, and at 19 000 the subject is raised.
            if (!raised && !acknowledged && now - subject->lostSince() >= kLostBeforeAlarmMs) {
                m_raised.append(subject);
                changedNow = true;
            }
        } else if (raised && !subject->restored()) {
            subject->setRestored(true);
            changedNow = true;
        }
    }
    if (m_raised.isEmpty()) {
        // Stopping the sound only after chimes have played keeps idle ticks from stopping it over
        // and over.
        if (m_plays > 0)
            silence();
    } else if (m_plays == 0 || now - m_lastPlay >= kRepeatMs) {
        play(now);
    }
    if (changedNow)
        Q_EMIT changed();
}

QStringList LivenessAlarm::subjectIds() const
{
    QStringList ids;
    for (const QPointer<SubjectLiveness>& subject : m_raised) {
        if (subject)
            ids.append(subject->subjectId());
    }
    return ids;
}

QStringList LivenessAlarm::unheardSubjectIds() const
{
    QStringList ids;
    for (const QPointer<SubjectLiveness>& subject : m_raised) {
        if (subject && !subject->restored())
            ids.append(subject->subjectId());
    }
    return ids;
}

void LivenessAlarm::play(qint64 now)
{
    ++m_plays;
    m_lastPlay = now;
    Logger::log(LogLevel::info, LogType::subject,
        QStringLiteral("Liveness alarm: sounding (%1) for %2").arg(m_plays).arg(subjectIds().join(QLatin1Char(','))));
    // A missing sound counts as a failure and is logged the same way.
    const std::optional<QString> failure = m_sound ? m_sound->play() : std::optional(QStringLiteral("no alarm sound"));
    // Said once per alarm: the screen still shows the loss.
    if (failure && !m_failureSaid) {
        m_failureSaid = true;
        Logger::error(LogType::subject, QStringLiteral("Liveness alarm cannot play: ") + *failure);
    }
}

void LivenessAlarm::silence()
{
    if (m_sound)
        m_sound->stop();
    m_plays = 0;
    m_failureSaid = false;
}
