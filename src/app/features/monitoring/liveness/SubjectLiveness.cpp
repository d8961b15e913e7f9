/*
 * Judges one child's liveness from stamped evidence. The note methods only record the newest
 * moment of each kind, and noteLeft also judges at once. evaluate first pulls the peer
 * connection's sound stamp, then turns the stamps into a state and reason: left, never heard, or
 * evidence compared against the sound or muted window. It emits stateChanged only when the state
 * or reason changes. The start time and every stamp come from one clock, so they subtract
 * directly.
 */
#include "features/monitoring/liveness/SubjectLiveness.h"

#include "logging/Logger.h"

#include <algorithm>
#include <chrono>

namespace {

// The later of two optional stamps; an empty one yields the other, so an older or repeated note
// never moves a stamp back: newest(5000, 4000) is 5000.
std::optional<qint64> newest(std::optional<qint64> a, std::optional<qint64> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

} // namespace

qint64 SubjectLiveness::monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString SubjectLiveness::stateName(State state)
{
    switch (state) {
    case State::starting:
        return QStringLiteral("starting");
    case State::live:
        return QStringLiteral("live");
    case State::lost:
        return QStringLiteral("lost");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString SubjectLiveness::reasonName(Reason reason)
{
    switch (reason) {
    case Reason::none:
        return {};
    case Reason::sound:
        return QStringLiteral("sound");
    case Reason::unreachable:
        return QStringLiteral("unreachable");
    case Reason::left:
        return QStringLiteral("left");
    case Reason::noUnit:
        return QStringLiteral("noUnit");
    }
    return {};
}

SubjectLiveness::SubjectLiveness(QString subjectId, Clock clock, QObject* parent)
    : QObject(parent)
    , m_subjectId(std::move(subjectId))
    , m_clock(std::move(clock))
{
    // A caller's clock means the caller drives time and calls evaluate itself, so the timer runs
    // only on the steady clock.
    const bool ownClock = !m_clock;
    if (ownClock)
        m_clock = &SubjectLiveness::monotonicMs;
    // Read from the same clock as the evidence; kNeverHeardMs counts from here.
    m_startedAt = m_clock();
    if (ownClock) {
        m_timer.setInterval(kEvaluationMs);
        connect(&m_timer, &QTimer::timeout, this, &SubjectLiveness::evaluate);
        m_timer.start();
    }
}

void SubjectLiveness::noteSound(qint64 atMs)
{
    m_lastSound = newest(m_lastSound, atMs);
}

void SubjectLiveness::noteUnit(qint64 atMs)
{
    m_lastUnit = newest(m_lastUnit, atMs);
}

void SubjectLiveness::noteLeft(qint64 atMs)
{
    m_leftAt = atMs;
    // Nothing to wait for: the unit said it is gone.
    evaluate();
}

void SubjectLiveness::noteMediaEnded(qint64 atMs)
{
    m_mediaEndedAt = atMs;
}

void SubjectLiveness::setMuted(bool muted)
{
    if (m_muted == muted)
        return;
    m_muted = muted;
    // Sound comes back only after the unit has been asked again: the window starts now.
    if (!muted)
        m_unmutedAt = m_clock();
}

void SubjectLiveness::stop()
{
    m_timer.stop();
}

void SubjectLiveness::setRestored(bool restored)
{
    if (m_restored == restored)
        return;
    m_restored = restored;
    Q_EMIT restoredChanged();
}

std::optional<qint64> SubjectLiveness::lastEvidence() const
{
    // While muted any unit message counts as evidence, so the newer of sound and unit; otherwise
    // only sound.
    return m_muted ? newest(m_lastSound, m_lastUnit) : m_lastSound;
}

void SubjectLiveness::evaluate()
{
    // Pulling the stamp first lets each tick see sound that arrived without a noteSound call.
    if (soundStamp) {
        if (const std::optional<qint64> stamp = soundStamp())
            noteSound(*stamp);
    }
    const qint64 now = m_clock();
    const std::optional<qint64> heard = lastEvidence();

    State state = State::live;
    Reason reason = Reason::none;
    qint64 lostSince = 0;
    // A bye at or after the last evidence wins; sound heard after the bye lets the subject be live
    // again.
    if (m_leftAt && (!heard || *m_leftAt >= *heard)) {
        state = State::lost;
        reason = Reason::left;
        lostSince = *m_leftAt;
    } else if (!heard) {
        // Never heard: starting for the first 20 s, then noUnit dated start plus 20 s; started at
        // 1000 and judged at 21500 gives lostSince 21000.
        if (now - m_startedAt >= kNeverHeardMs) {
            state = State::lost;
            reason = Reason::noUnit;
            lostSince = m_startedAt + kNeverHeardMs;
        } else {
            state = State::starting;
        }
    } else {
        const qint64 window = m_muted ? kMutedWindowMs : kSoundWindowMs;
        // After an unmute the window counts from the unmute when that is later: heard 2000,
        // unmuted 9000, judged 11000 is still live until 12000.
        const qint64 from = m_muted || !m_unmutedAt ? *heard : std::max(*heard, *m_unmutedAt);
        // Media ending after the last evidence makes the loss immediate instead of waiting out the
        // window.
        const bool mediaEnded = m_mediaEndedAt && *m_mediaEndedAt > *heard;
        if (mediaEnded || now >= from + window) {
            state = State::lost;
            // Sound when the unit still reported within 2 s while unmuted (a frozen capture);
            // otherwise, and always while muted, unreachable.
            const bool unitReports = !m_muted && m_lastUnit && now - *m_lastUnit <= kUnitWindowMs;
            reason = unitReports ? Reason::sound : Reason::unreachable;
            // The loss is dated at whichever came first, the media's end or the window's expiry.
            lostSince = mediaEnded ? std::min(*m_mediaEndedAt, from + window) : from + window;
        }
    }

    // Truncated whole seconds, -1 before any evidence; emitted on its own so the counter moves
    // while the state stays.
    const int lastHeardSeconds = heard ? int((now - *heard) / 1000) : -1;
    if (lastHeardSeconds != m_lastHeardSeconds) {
        m_lastHeardSeconds = lastHeardSeconds;
        Q_EMIT lastHeardChanged();
    }
    if (state == m_state && reason == m_reason)
        return;
    // Only the step into lost counts and dates a loss; a new reason while already lost keeps the
    // number and lostSince.
    const bool newLoss = state == State::lost && m_state != State::lost;
    if (newLoss) {
        ++m_lossNumber;
        m_lostSince = lostSince;
    }
    m_state = state;
    m_reason = reason;
    if (state == State::live) {
        Logger::log(LogLevel::info, LogType::subject, QStringLiteral("Liveness %1: live").arg(m_subjectId));
    } else if (state == State::lost) {
        // With nothing heard the age counts from the start.
        const qint64 ago = now - (heard ? *heard : m_startedAt);
        Logger::log(LogLevel::info, LogType::subject,
            QStringLiteral("Liveness %1: lost (%2), last heard %3 ms ago")
                .arg(m_subjectId, reasonName(reason))
                .arg(ago));
    }
    Q_EMIT stateChanged();
}
