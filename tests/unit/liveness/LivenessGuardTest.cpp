#include "LogCapture.h"

#include "core/ServiceRegistry.h"
#include "features/monitoring/liveness/LivenessAlarm.h"
#include "features/monitoring/liveness/SubjectLiveness.h"

#include <QtTest>

namespace {

// Counts the chimes instead of playing them.
class RecordingAlarmSound : public AlarmSound {
public:
    explicit RecordingAlarmSound(int* plays, int* stops, std::optional<QString> failure = std::nullopt)
        : m_plays(plays)
        , m_stops(stops)
        , m_failure(std::move(failure))
    { }
    std::optional<QString> play() override
    {
        ++*m_plays;
        return m_failure;
    }
    void stop() override { ++*m_stops; }

private:
    int* m_plays;
    int* m_stops;
    std::optional<QString> m_failure;
};

// One step of a timeline, in seconds since monitoring began. Sound and unit are repeated every
// second from `from` until `to` (exclusive); the others happen once at `from`.
struct Step {
    enum Kind { sound, unit, bye, mute, unmute, acknowledge } kind;
    double from;
    double to = 0;
};

using Steps = QList<Step>;

} // namespace

Q_DECLARE_METATYPE(Steps)

// The guard judges a timeline of evidence on the test's clock, evaluated every 500 ms as on the
// station; the alarm runs beside it on the same clock.
class LivenessGuardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test's LogCapture is the logger: none of an earlier test stays registered.
    void init() { ServiceRegistry::instance().reset(); }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void timelines_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        // Chimes during the timeline; the alarm sounding at its end.
        QTest::addColumn<int>("plays");
        QTest::addColumn<bool>("sounding");
        QTest::addColumn<bool>("restored");

        // Sound every second, the unit reporting too.
        const Step unit { Step::unit, 0, 200 };
        QTest::newRow("steady sound") << Steps { { Step::sound, 1, 60 }, unit } << 59.0 << "live"
                                      << "" << 0 << false << false;
        // A 2-s gap now and then: still live.
        QTest::newRow("gaps of 2 s") << Steps { { Step::sound, 1, 10 }, { Step::sound, 11, 20 },
            { Step::sound, 21, 40 }, unit }
                                     << 39.0 << "live"
                                     << "" << 0 << false << false;
        // 6 s without sound, the unit reporting: lost (sound), no alarm yet (9 s lost needed).
        QTest::newRow("gap of 6 s") << Steps { { Step::sound, 1, 10 }, unit } << 15.0 << "lost"
                                    << "sound" << 0 << false << false;
        QTest::newRow("gap of 6 s, then sound")
            << Steps { { Step::sound, 1, 10 }, { Step::sound, 16, 30 }, unit } << 29.0 << "live"
            << "" << 0 << false << false;
        // 13 s without sound: the alarm sounds (the last sound at 9, due at 12, lost 9 s at 21).
        QTest::newRow("gap of 13 s") << Steps { { Step::sound, 1, 10 }, unit } << 22.0 << "lost"
                                     << "sound" << 1 << true << false;
        // Repeating every 4 s.
        QTest::newRow("alarm repeats") << Steps { { Step::sound, 1, 10 }, unit } << 30.0 << "lost"
                                       << "sound" << 3 << true << false;
        // Nothing from the unit either.
        QTest::newRow("unit gone") << Steps { { Step::sound, 1, 10 }, { Step::unit, 0, 10 } } << 14.0 << "lost"
                                   << "unreachable" << 0 << false << false;
        // Bye: lost at once, the alarm 9 s later.
        QTest::newRow("bye") << Steps { { Step::sound, 1, 10 }, { Step::unit, 0, 10 }, { Step::bye, 10 } } << 10.0
                             << "lost"
                             << "left" << 0 << false << false;
        QTest::newRow("bye, alarm") << Steps { { Step::sound, 1, 10 }, { Step::unit, 0, 10 }, { Step::bye, 10 } }
                                    << 19.5 << "lost"
                                    << "left" << 1 << true << false;
        // Muted and a quiet unit that stopped sending sound but still reports.
        QTest::newRow("muted, quiet") << Steps { { Step::sound, 1, 5 }, { Step::mute, 5 }, unit } << 60.0 << "live"
                                      << "" << 0 << false << false;
        // Muted and nothing at all for 10 s.
        QTest::newRow("muted, unit gone")
            << Steps { { Step::sound, 1, 5 }, { Step::mute, 5 }, { Step::unit, 0, 20 } } << 30.5 << "lost"
            << "unreachable" << 0 << false << false;
        // Unmuted again: sound has 3 s to come back.
        QTest::newRow("unmuted, sound back")
            << Steps { { Step::sound, 1, 5 }, { Step::mute, 5 }, { Step::unmute, 30 }, { Step::sound, 32, 40 }, unit }
            << 39.0 << "live"
            << "" << 0 << false << false;
        QTest::newRow("unmuted, no sound")
            << Steps { { Step::sound, 1, 5 }, { Step::mute, 5 }, { Step::unmute, 30 }, unit } << 34.0 << "lost"
            << "sound" << 0 << false << false;
        // Never heard: starting for 20 s, then lost (noUnit); the alarm 9 s later.
        QTest::newRow("never heard, 19 s") << Steps {} << 19.5 << "starting"
                                           << "" << 0 << false << false;
        QTest::newRow("never heard") << Steps {} << 20.0 << "lost"
                                     << "noUnit" << 0 << false << false;
        QTest::newRow("never heard, alarm") << Steps { unit } << 29.0 << "lost"
                                            << "noUnit" << 1 << true << false;
        // Restored before acknowledging: the alarm goes on, shown as restored.
        QTest::newRow("restored before acknowledging")
            << Steps { { Step::sound, 1, 10 }, { Step::sound, 25, 40 }, unit } << 39.0 << "live"
            << "" << 5 << true << true;
        // Acknowledged while lost, then restored: silence, and no new alarm.
        QTest::newRow("acknowledged, then restored")
            << Steps { { Step::sound, 1, 10 }, { Step::acknowledge, 23 }, { Step::sound, 30, 40 }, unit } << 39.0
            << "live"
            << "" << 1 << false << false;
        // Restored, acknowledged: silence.
        QTest::newRow("restored, then acknowledged")
            << Steps { { Step::sound, 1, 10 }, { Step::sound, 25, 40 }, { Step::acknowledge, 30 }, unit } << 39.0
            << "live"
            << "" << 3 << false << false;
        // Acknowledged, still lost: silence for this loss.
        QTest::newRow("acknowledged, still lost")
            << Steps { { Step::sound, 1, 10 }, { Step::acknowledge, 23 }, unit } << 60.0 << "lost"
            << "sound" << 1 << false << false;
        // Acknowledged, live again, lost again: the alarm sounds again.
        QTest::newRow("lost again after acknowledging")
            << Steps { { Step::sound, 1, 10 }, { Step::acknowledge, 23 }, { Step::sound, 25, 30 }, unit } << 42.0
            << "lost"
            << "sound" << 2 << true << false;
    }

    void timelines()
    {
        QFETCH(Steps, steps);
        QFETCH(double, end);
        LogCapture logs;
        qint64 now = 1000000;
        const qint64 start = now;
        auto clock = [&now] { return now; };
        int plays = 0;
        int stops = 0;
        SubjectLiveness subject(QStringLiteral("s1"), clock);
        LivenessAlarm alarm(std::make_unique<RecordingAlarmSound>(&plays, &stops), clock);
        alarm.track(&subject);

        const qint64 endMs = qint64(end * 1000);
        for (qint64 t = 0; t <= endMs; t += 100) {
            now = start + t;
            for (const Step& step : steps) {
                const qint64 from = qint64(step.from * 1000);
                const qint64 to = qint64(step.to * 1000);
                const bool repeated = step.kind == Step::sound || step.kind == Step::unit;
                const bool due = repeated ? (t >= from && t < to && (t - from) % 1000 == 0) : t == from;
                if (!due)
                    continue;
                switch (step.kind) {
                case Step::sound:
                    subject.noteSound(now);
                    break;
                case Step::unit:
                    subject.noteUnit(now);
                    break;
                case Step::bye:
                    subject.noteLeft(now);
                    break;
                case Step::mute:
                    subject.setMuted(true);
                    break;
                case Step::unmute:
                    subject.setMuted(false);
                    break;
                case Step::acknowledge:
                    alarm.acknowledge();
                    break;
                }
            }
            if (t % SubjectLiveness::kEvaluationMs == 0) {
                subject.evaluate();
                alarm.evaluate();
            }
        }
        QTEST(subject.stateName(), "state");
        QTEST(subject.reasonName(), "reason");
        QTEST(plays, "plays");
        QTEST(alarm.sounding(), "sounding");
        QTEST(subject.restored(), "restored");
        QCOMPARE(logs.count(LogLevel::info, LogType::subject, QStringLiteral("Liveness alarm: sounding (")), plays);
        if (plays > 0)
            QVERIFY(logs.contains(QStringLiteral("Liveness alarm: sounding (1) for s1")));
    }

    // The log lines outside checks read: live, lost with its reason and age, again on a new reason.
    void logLines()
    {
        LogCapture logs;
        qint64 now = 5000;
        SubjectLiveness subject(QStringLiteral("child-7"), [&now] { return now; });
        subject.noteUnit(now);
        subject.noteSound(now);
        subject.evaluate();
        QVERIFY(logs.contains(QStringLiteral("Liveness child-7: live")));
        now += 2000;
        subject.noteUnit(now);
        now += 1500;
        subject.evaluate();
        QVERIFY(logs.contains(QStringLiteral("Liveness child-7: lost (sound), last heard 3500 ms ago")));
        now += 1000;
        subject.evaluate();
        QVERIFY(logs.contains(QStringLiteral("Liveness child-7: lost (unreachable), last heard 4500 ms ago")));
        QCOMPARE(subject.lastHeardSeconds(), 4);
        QCOMPARE(subject.lossNumber(), 1);
    }

    // No output: said once as an error, and the alarm still shows.
    void alarmWithoutOutput()
    {
        LogCapture logs;
        qint64 now = 0;
        auto clock = [&now] { return now; };
        int plays = 0;
        int stops = 0;
        SubjectLiveness subject(QStringLiteral("s1"), clock);
        LivenessAlarm alarm(
            std::make_unique<RecordingAlarmSound>(&plays, &stops, QStringLiteral("no audio output")), clock);
        alarm.track(&subject);
        for (; now <= 40000; now += 500) {
            subject.evaluate();
            alarm.evaluate();
        }
        QVERIFY(alarm.sounding());
        QCOMPARE(alarm.unheardSubjectIds(), QStringList { QStringLiteral("s1") });
        QCOMPARE(logs.count(
                     LogLevel::error, LogType::subject, QStringLiteral("Liveness alarm cannot play: no audio output")),
            1);
        QVERIFY(plays >= 3);
    }

    // Two subjects: acknowledging covers both; one that leaves monitoring takes its loss along.
    void severalSubjects()
    {
        LogCapture logs;
        qint64 now = 0;
        auto clock = [&now] { return now; };
        int plays = 0;
        int stops = 0;
        SubjectLiveness ada(QStringLiteral("ada"), clock);
        SubjectLiveness ben(QStringLiteral("ben"), clock);
        LivenessAlarm alarm(std::make_unique<RecordingAlarmSound>(&plays, &stops), clock);
        alarm.track(&ada);
        alarm.track(&ben);
        auto run = [&](qint64 until) {
            for (; now <= until; now += 500) {
                ada.evaluate();
                ben.evaluate();
                alarm.evaluate();
            }
        };
        run(30000);
        QCOMPARE(alarm.subjectIds(), (QStringList { QStringLiteral("ada"), QStringLiteral("ben") }));
        QVERIFY(logs.contains(QStringLiteral("Liveness alarm: sounding (1) for ada,ben")));
        alarm.untrack(&ada);
        QCOMPARE(alarm.subjectIds(), QStringList { QStringLiteral("ben") });
        QVERIFY(alarm.sounding());
        alarm.untrack(&ben);
        QVERIFY(!alarm.sounding());
        QVERIFY(stops >= 1);
        const int before = plays;
        run(40000);
        QCOMPARE(plays, before);

        alarm.track(&ada);
        alarm.track(&ben);
        run(41000);
        QVERIFY(alarm.sounding());
        alarm.acknowledge();
        QVERIFY(logs.contains(QStringLiteral("Liveness alarm: acknowledged")));
        run(60000);
        QVERIFY(!alarm.sounding());
    }
};

QTEST_GUILESS_MAIN(LivenessGuardTest)
#include "LivenessGuardTest.moc"
