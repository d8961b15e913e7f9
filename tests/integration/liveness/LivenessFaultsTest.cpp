#include "CameraUnitProcess.h"
#include "FakeRepositories.h"
#include "LogCapture.h"
#include "MosquittoProcess.h"
#include "TestMedia.h"

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/liveness/LivenessAlarm.h"
#include "media/PeerConnection.h"
#include "messaging/MqttProviderImpl.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kConnectMs = 30000;
// What the guard promises, from the fault: the loss shown within 5 s, the alarm heard within 15 s.
constexpr qint64 kDetectMs = 5000;
constexpr qint64 kAlarmMs = 15000;
const QString kStation = QStringLiteral("station");
const QString kSubject = QStringLiteral("s1");
const QString kUnit = QStringLiteral("unit-1");
// A second child beside the first: muted, in a quiet room.
const QString kQuietSubject = QStringLiteral("s2");
const QString kQuietUnit = QStringLiteral("unit-2");

// Remembers when each chime would have played.
class TimedAlarmSound : public AlarmSound {
public:
    explicit TimedAlarmSound(QList<qint64>* plays)
        : m_plays(plays)
    { }
    std::optional<QString> play() override
    {
        m_plays->append(SubjectLiveness::monotonicMs());
        return std::nullopt;
    }
    void stop() override { }

private:
    QList<qint64>* m_plays;
};

} // namespace

// Faults injected into a watched child's camera unit and broker, with the guard judged through the
// subject view model as the monitoring screen uses it: mosquitto over TLS, a real camera unit with
// WebRTC media, the station's own discovery and broker connection; the backend's answers are fakes.
class LivenessFaultsTest : public QObject {
    Q_OBJECT
private:
    MosquittoProcess m_broker;
    QTemporaryDir m_dir;
    std::unique_ptr<LogCapture> m_logs;
    CallLog m_calls;
    std::shared_ptr<MqttProviderImpl> m_provider;
    std::shared_ptr<DeviceDiscovererImpl> m_discoverer;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<LivenessAlarm> m_alarm;
    QList<qint64> m_plays;
    std::unique_ptr<CameraUnitProcess> m_unit;
    QPointer<SubjectViewmodel> m_model;
    std::unique_ptr<CameraUnitProcess> m_quietUnit;
    QPointer<SubjectViewmodel> m_quietModel;
    QString m_group;

    SubjectLiveness& liveness() { return *m_model->liveness(); }

    std::unique_ptr<CameraUnitProcess> startUnit(
        const QString& unitId, const QString& subject, const QStringList& extra)
    {
        return std::make_unique<CameraUnitProcess>(
            CameraUnitProcess::argumentsFor(m_broker, m_group, unitId, { subject }) + extra);
    }
    void startUnit(const QStringList& extra = {}) { m_unit = startUnit(kUnit, kSubject, extra); }
    void watchUntilLive()
    {
        m_model = watch(kSubject);
        QCOMPARE(liveness().stateName(), QStringLiteral("live"));
        QVERIFY(m_logs->contains(QStringLiteral("Liveness s1: live")));
    }
    // The subject view model as the screen makes it, until its child is heard.
    SubjectViewmodel* watch(const QString& subject)
    {
        auto users = std::make_shared<FakeUserRepository>(m_calls);
        users->groupId = m_group;
        auto settings = std::make_shared<FakeMqttSettingsRepository>(m_calls);
        settings->settings = m_broker.settingsFor(kStation, m_group);
        auto devices = std::make_shared<FakeDeviceRepository>(m_calls);
        devices->devices = QList<DeviceResponse> {};
        SubjectViewmodel::Services services { users, settings, m_discoverer, devices,
            std::make_shared<FakeSubjectNotificationsRepository>(m_calls), m_preferences,
            [provider = m_provider](const MqttSettings& each) { return Messenger::make(each, provider); }, m_alarm };
        auto* model = new SubjectViewmodel(subject, services);
        if (!QTest::qWaitFor([&] { return model->liveness()->stateName() == QLatin1String("live"); }, kConnectMs))
            qWarning("%s did not become live", qPrintable(subject));
        return model;
    }
    // Milliseconds from `since` until the guard shows the state (and reason), or -1 after timeoutMs.
    qint64 timeUntil(const QElapsedTimer& since, const QString& state, const QString& reason, int timeoutMs)
    {
        const bool reached = QTest::qWaitFor(
            [&] { return liveness().stateName() == state && (reason.isEmpty() || liveness().reasonName() == reason); },
            timeoutMs);
        return reached ? since.elapsed() : -1;
    }
    // Milliseconds from the monotonic moment `since` until the first chime, or -1 after timeoutMs.
    qint64 timeUntilAlarm(qint64 since, int timeoutMs)
    {
        const qsizetype before = m_plays.size();
        if (!QTest::qWaitFor([&] { return m_plays.size() > before; }, timeoutMs))
            return -1;
        return m_plays.at(before) - since;
    }
    // The guard of each watched child stays live for this long; false at the first other state.
    bool staysLive(int ms)
    {
        QElapsedTimer watch;
        watch.start();
        while (watch.elapsed() < ms) {
            QTest::qWait(100);
            for (const QPointer<SubjectViewmodel>& model : { m_model, m_quietModel }) {
                if (model && model->liveness()->stateName() != QLatin1String("live"))
                    return false;
            }
        }
        return true;
    }
    void report(const char* fault, qint64 detectMs, qint64 alarmMs = -1)
    {
        const QString alarm = alarmMs < 0 ? QString()
                                          : QStringLiteral(", alarm after %1 ms (%2 of %3)")
                                                .arg(alarmMs)
                                                .arg(double(alarmMs) / kAlarmMs, 0, 'f', 2)
                                                .arg(kAlarmMs);
        qInfo("%s: detected after %lld ms (%.2f of %lld)%s", fault, detectMs, double(detectMs) / kDetectMs, kDetectMs,
            qPrintable(alarm));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        TestMedia::use();
        m_preferences = std::make_shared<PreferenceStore>(m_dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(m_dir.filePath(QStringLiteral("secrets.json"))));
    }
    void init()
    {
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        m_calls = {};
        m_plays.clear();
        m_group = QStringLiteral("g-") + QString::fromLatin1(QTest::currentTestFunction());
        if (!m_broker.isRunning())
            QVERIFY(m_broker.start());
        m_provider = std::make_shared<MqttProviderImpl>();
        m_discoverer = std::make_shared<DeviceDiscovererImpl>([provider = m_provider] { return provider; });
        m_discoverer->setSettings(m_broker.settingsFor(kStation, m_group));
        m_alarm = std::make_shared<LivenessAlarm>(std::make_unique<TimedAlarmSound>(&m_plays));
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            if (m_unit)
                m_unit->printEvents();
            m_logs->print();
        }
        for (const QPointer<SubjectViewmodel>& model : { m_model, m_quietModel }) {
            if (model)
                model->dispose();
        }
        QTRY_VERIFY(m_model.isNull() && m_quietModel.isNull());
        m_unit.reset();
        m_quietUnit.reset();
        m_alarm.reset();
        m_discoverer.reset();
        m_provider.reset();
        ServiceRegistry::instance().reset();
    }
    void cleanupTestCase() { m_broker.stop(); }

    // A unit gone without a word: nothing from it any more, the alarm repeats.
    void killedUnit()
    {
        startUnit();
        watchUntilLive();
        QElapsedTimer fault;
        fault.start();
        const qint64 injected = SubjectLiveness::monotonicMs();
        m_unit->signal(SIGKILL);
        const qint64 detect = timeUntil(fault, QStringLiteral("lost"), QStringLiteral("unreachable"), 10000);
        const qint64 alarm = timeUntilAlarm(injected, 20000);
        report("kill -9", detect, alarm);
        QVERIFY(detect >= 0 && detect <= kDetectMs);
        QVERIFY(alarm >= 0 && alarm <= kAlarmMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_plays.size() >= 2, 6000);
        QVERIFY(m_logs->contains(QStringLiteral("Liveness s1: lost (unreachable), last heard ")));
        QVERIFY(m_logs->contains(QStringLiteral("Liveness alarm: sounding (2) for s1")));
    }

    // A unit frozen for 20 s: lost, then heard again once it runs; the alarm goes on until the
    // parent answers.
    void stoppedUnit()
    {
        startUnit();
        watchUntilLive();
        QElapsedTimer fault;
        fault.start();
        const qint64 injected = SubjectLiveness::monotonicMs();
        m_unit->signal(SIGSTOP);
        const qint64 detect = timeUntil(fault, QStringLiteral("lost"), {}, 10000);
        const qint64 alarm = timeUntilAlarm(injected, 20000);
        QTest::qWait(int(std::max<qint64>(0, 20000 - fault.elapsed())));
        QElapsedTimer resumed;
        resumed.start();
        m_unit->signal(SIGCONT);
        const qint64 back = timeUntil(resumed, QStringLiteral("live"), {}, 15000);
        report("SIGSTOP 20 s", detect, alarm);
        qInfo("SIGCONT: live after %lld ms (%.2f of %lld)", back, double(back) / kDetectMs, kDetectMs);
        QVERIFY(detect >= 0 && detect <= kDetectMs);
        QVERIFY(alarm >= 0 && alarm <= kAlarmMs);
        QVERIFY(back >= 0 && back <= kDetectMs);
        // Restored, and still sounding until acknowledged.
        QVERIFY(m_alarm->sounding());
        QTRY_VERIFY(liveness().restored());
        const qsizetype plays = m_plays.size();
        QTRY_VERIFY_WITH_TIMEOUT(m_plays.size() > plays, 6000);
        m_alarm->acknowledge();
        QVERIFY(!m_alarm->sounding());
        QVERIFY(!liveness().restored());
        const qsizetype acknowledged = m_plays.size();
        QVERIFY(staysLive(4500));
        QCOMPARE(m_plays.size(), acknowledged);
    }

    // A frozen capture: the unit still reports, its sound is gone. Held for 2 s it stays live.
    void heldMedia()
    {
        startUnit();
        watchUntilLive();
        m_unit->send({ { "holdMedia", true } });
        QTest::qWait(2000);
        m_unit->send({ { "holdMedia", false } });
        QVERIFY(staysLive(4000));

        QElapsedTimer fault;
        fault.start();
        const qint64 injected = SubjectLiveness::monotonicMs();
        m_unit->send({ { "holdMedia", true } });
        const qint64 detect = timeUntil(fault, QStringLiteral("lost"), QStringLiteral("sound"), 10000);
        const qint64 alarm = timeUntilAlarm(injected, 20000);
        report("holdMedia", detect, alarm);
        QVERIFY(detect >= 0 && detect <= kDetectMs);
        QVERIFY(alarm >= 0 && alarm <= kAlarmMs);
        QVERIFY(m_logs->contains(QStringLiteral("Liveness s1: lost (sound), last heard ")));
    }

    // A unit that says bye has left, at once.
    void unitSaysBye()
    {
        startUnit();
        watchUntilLive();
        QElapsedTimer fault;
        fault.start();
        m_unit->signal(SIGTERM);
        const qint64 detect = timeUntil(fault, QStringLiteral("lost"), QStringLiteral("left"), 10000);
        report("SIGTERM (bye)", detect);
        QVERIFY(detect >= 0 && detect <= 1000);
        QVERIFY(m_logs->contains(QStringLiteral("Liveness s1: lost (left), last heard ")));
    }

    // Two children. The second one, muted in a quiet room (digital silence), is never lost in a
    // minute. Meanwhile the broker stops for 20 s with sound flowing: no loss; the first child's
    // unit killed while the broker is down: lost within 5 s.
    void brokerOutageBesideMutedQuietRoom()
    {
        m_quietUnit = startUnit(kQuietUnit, kQuietSubject, { QStringLiteral("--tone-volume"), QStringLiteral("0") });
        startUnit();
        m_quietModel = watch(kQuietSubject);
        QCOMPARE(m_quietModel->liveness()->stateName(), QStringLiteral("live"));
        m_quietModel->switchMute(true);
        QVERIFY(m_quietModel->muted());
        QElapsedTimer quiet;
        quiet.start();
        watchUntilLive();

        m_broker.stop();
        QVERIFY(staysLive(20000));
        QVERIFY(m_plays.isEmpty());
        QElapsedTimer fault;
        fault.start();
        m_unit->signal(SIGKILL);
        const qint64 detect = timeUntil(fault, QStringLiteral("lost"), {}, 10000);
        report("kill -9, broker down", detect);
        QVERIFY(detect >= 0 && detect <= kDetectMs);
        QVERIFY(m_broker.start());

        // The quiet child stays heard for the rest of its minute; the alarm is the other one's.
        m_model->dispose();
        QTRY_VERIFY(m_model.isNull());
        QVERIFY(staysLive(int(std::max<qint64>(0, 60000 - quiet.elapsed()))));
        QVERIFY(!m_logs->contains(QStringLiteral("Liveness s2: lost")));
        QVERIFY(!m_alarm->subjectIds().contains(kQuietSubject));
    }

    // A night in a quiet room (digital silence, listening on): no loss and no alarm, the sound
    // buffers never near the 3-s threshold, and memory that levels off. Runs only when named
    // (ctest -L soak); WIMSY_SOAK_MINUTES sets its length (60 by default).
    void soakQuietRoom()
    {
        if (!QCoreApplication::arguments().contains(QLatin1String("soakQuietRoom")))
            QSKIP("the soak runs only when named: ctest -L soak");
        bool number = false;
        int minutes = qEnvironmentVariableIntValue("WIMSY_SOAK_MINUTES", &number);
        if (!number || minutes <= 0)
            minutes = 60;
        const qint64 lengthMs = qint64(minutes) * 60000;
        // Memory is compared with its level once the session has settled.
        const qint64 settledMs = std::min<qint64>(5 * 60000, lengthMs / 2);
        startUnit({ QStringLiteral("--tone-volume"), QStringLiteral("0") });
        watchUntilLive();

        QElapsedTimer run;
        run.start();
        qint64 previousStamp = 0;
        qint64 largestGap = 0;
        qint64 settledRss = 0;
        qint64 nextReport = 60000;
        while (run.elapsed() < lengthMs) {
            QTest::qWait(20);
            const PeerConnection* connection = m_model->masterSubject()->peerConnection();
            const std::optional<qint64> stamp = connection ? connection->lastRemoteSoundAt() : std::nullopt;
            if (stamp && *stamp != previousStamp) {
                if (previousStamp > 0)
                    largestGap = std::max(largestGap, *stamp - previousStamp);
                previousStamp = *stamp;
            }
            if (!settledRss && run.elapsed() >= settledMs)
                settledRss = residentKilobytes();
            if (run.elapsed() >= nextReport) {
                qInfo("soak: %lld min, largest gap %lld ms, RSS %lld kB, %s", run.elapsed() / 60000, largestGap,
                    residentKilobytes(), qPrintable(liveness().stateName()));
                nextReport += 60000;
            }
            QVERIFY2(liveness().stateName() == QLatin1String("live"),
                qPrintable(QStringLiteral("lost (%1) after %2 ms").arg(liveness().reasonName()).arg(run.elapsed())));
        }
        const qint64 endRss = residentKilobytes();
        qInfo("soak: %d min; largest gap between sound buffers %lld ms = %.3f of the %lld-ms threshold; RSS %lld kB "
              "at the end, %lld kB after %lld min = %.3f",
            minutes, largestGap, double(largestGap) / SubjectLiveness::kSoundWindowMs, SubjectLiveness::kSoundWindowMs,
            endRss, settledRss, settledMs / 60000, double(endRss) / double(settledRss));
        QVERIFY(m_plays.isEmpty());
        QVERIFY(!m_logs->contains(QStringLiteral("Liveness s1: lost")));
        QVERIFY(largestGap > 0 && largestGap < SubjectLiveness::kSoundWindowMs);
        // A leak of a few kilobytes a second would double the resident size in an hour.
        QVERIFY(double(endRss) / double(settledRss) < 1.5);
    }

private:
    static qint64 residentKilobytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }
};

QTEST_GUILESS_MAIN(LivenessFaultsTest)
#include "LivenessFaultsTest.moc"
