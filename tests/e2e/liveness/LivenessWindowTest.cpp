#include "AccountStack.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationWindow.h"
#include "TestMedia.h"

#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/ScreenState.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/liveness/LivenessAlarm.h"
#include "ui/navigation/RouterConfiguration.h"

#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kWaitMs = 30000;
// Samples of the recording: 8 kHz, one channel, signed 16 bit.
constexpr int kRate = 8000;
// Louder than this counts as sound (the null sink's monitor gives exact zeros otherwise).
constexpr int kSoundPeak = 1000;

} // namespace

// The liveness guard in the real window: a camera unit killed shows the red band under its child,
// then the alarm bar over the screen while our chime plays into a PulseAudio null sink, recorded
// from its monitor; "Stop alarm" ends the sound. LTR (a grid of two) and Hebrew (one child).
class LivenessWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_pulseDir;
    QProcess m_pulse;
    QProcess m_recorder;
    QByteArray m_recorded;
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationWindow> m_window;
    std::unique_ptr<LogCapture> m_logs;
    QList<ApiSubject> m_subjects;
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;

    void startStation(const QString& language, const QString& email, const QStringList& names)
    {
        m_window = std::make_unique<StationWindow>(m_stack.backend().baseUrl().toString(), language);
        m_logs = std::make_unique<LogCapture>();
        m_account->createAccount(email);
        const auto user = m_window->services.signIn(email, QLatin1String(PairedAccount::kPassword));
        QVERIFY(user);
        RouterConfiguration::getInstance().setIsLoggedIn(true);
        const QString group = user->groupUUID;
        m_subjects.clear();
        for (const QString& name : names)
            m_subjects.append(ApiSubject { m_account->createSubject(group, name), name, QStringLiteral("DEFAULT_2") });
        const QString station = m_window->services.deviceId();
        QString lastUnit;
        for (int i = 0; i < m_subjects.size(); ++i) {
            m_units.push_back(
                m_account->pairUnit(station, group, m_subjects.at(i).uuid, QStringLiteral("Nursery %1").arg(i + 1),
                    &lastUnit, { QStringLiteral("--core-version"), QStringLiteral("1.2.0") }));
            QVERIFY(!lastUnit.isEmpty());
        }
        m_window->services.joinDiscovery(group);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->services.get<DeviceDiscoverer>().getDevice(lastUnit).has_value(), kWaitMs);
        QVariantList maps;
        for (const ApiSubject& subject : std::as_const(m_subjects))
            maps.append(ScreenState::subjectMap(subject));
        m_window->router().push(QStringLiteral("/master"), maps);
        for (int i = 0; i < m_subjects.size(); ++i)
            QTRY_VERIFY_WITH_TIMEOUT(live(i), kWaitMs);
    }
    SubjectViewmodel* model(int index) { return SubjectViewmodel::registered(m_subjects.at(index).uuid); }
    bool live(int index) { return model(index) && model(index)->liveness()->stateName() == QLatin1String("live"); }
    // The loudest sample recorded from `fromMs` (since the recording began) on.
    int peakSince(qint64 fromMs)
    {
        m_recorded += m_recorder.readAllStandardOutput();
        const qsizetype first = std::max<qsizetype>(0, qsizetype(fromMs * kRate / 1000) * 2);
        int peak = 0;
        for (qsizetype i = first; i + 1 < m_recorded.size(); i += 2) {
            const qint16 sample = qint16(quint8(m_recorded[i]) | (quint8(m_recorded[i + 1]) << 8));
            peak = std::max(peak, std::abs(int(sample)));
        }
        return peak;
    }
    // Milliseconds of sound recorded so far.
    qint64 recordedMs()
    {
        m_recorded += m_recorder.readAllStandardOutput();
        return qint64(m_recorded.size() / 2) * 1000 / kRate;
    }
    void stopStation()
    {
        if (QTest::currentTestFailed()) {
            for (auto& unit : m_units)
                unit->printEvents();
            if (m_logs) {
                m_logs->print();
            }
        }
        m_window.reset();
        m_logs.reset();
        m_units.clear();
    }

    // Kills the first child's unit and walks the band, the alarm bar, its sound and its end.
    void loseAndAnswer(const QString& prefix, const QString& message, bool byKey)
    {
        m_units.front()->signal(SIGKILL);
        QQuickItem* band = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((band = m_window->find("livenessLostBand")) && band->isVisible(), 10000);
        QTRY_VERIFY(m_window->shows("livenessReason"));
        m_window->screenshot(prefix + QStringLiteral("-lost.png"));

        const qint64 before = recordedMs();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("livenessAlarmBar"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(peakSince(before) > kSoundPeak, 5000);
        QQuickItem* text = m_window->find("livenessAlarmMessage");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), message);
        QQuickItem* stop = m_window->find("stopAlarmButton");
        QVERIFY(stop);
        QTRY_VERIFY(stop->hasActiveFocus());
        m_window->screenshot(prefix + QStringLiteral("-alarm.png"));

        if (byKey)
            m_window->key(Qt::Key_Space);
        else
            m_window->click(stop);
        QTRY_VERIFY(!m_window->shows("livenessAlarmBar"));
        // The chime is cut at once and does not come back while the loss stays acknowledged.
        QTest::qWait(300);
        const qint64 answered = recordedMs();
        QTest::qWait(4500);
        QCOMPARE(peakSince(answered), 0);
        QVERIFY(m_window->shows("livenessLostBand"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            QSKIP("needs the xcb platform (the test runs under xvfb-run)");
        // A sound server of our own with one null sink as the default output; its monitor is
        // recorded. XDG_RUNTIME_DIR must be private to the server.
        QFile::setPermissions(m_pulseDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = m_pulseDir.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_pulseDir.path());
        environment.insert(QStringLiteral("HOME"), m_pulseDir.path());
        m_pulse.setProcessEnvironment(environment);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pulse.start(QStringLiteral("pulseaudio"),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                QStringLiteral("--load=module-null-sink sink_name=alarm") });
        QVERIFY2(m_pulse.waitForStarted(), "pulseaudio is missing (scripts/setup installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
        const QByteArray server = "unix:" + socket.toUtf8();
        qputenv("PULSE_SERVER", server);
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server));
        m_recorder.setProcessEnvironment(environment);
        m_recorder.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), QStringLiteral("alarm.monitor"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--latency-msec=50") });
        QVERIFY(m_recorder.waitForStarted());

        TestMedia::use();
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        m_stack.exportStationEnvironment();
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
    }
    void cleanupTestCase()
    {
        stopStation();
        QVERIFY(m_stack.stop());
        for (QProcess* process : { &m_recorder, &m_pulse }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(2000);
            }
        }
    }
    void cleanup() { stopStation(); }

    // Two children in the grid; the first one's unit dies: its cell shows the band, the other
    // stays "Live"; the bar names the first; a click on "Stop alarm" ends the sound.
    void gridLosesOneChild()
    {
        startStation(QStringLiteral("en"), QStringLiteral("liveness-grid@example.org"),
            { QStringLiteral("Ada"), QStringLiteral("Ben") });
        if (QTest::currentTestFailed())
            return;
        loseAndAnswer(QStringLiteral("liveness-grid"), QStringLiteral("Ada cannot be heard."), false);
        QVERIFY(live(1));
    }

    // Hebrew, one child full screen, mirrored; Space on the focused button stops the alarm.
    void hebrewFullScreen()
    {
        startStation(QStringLiteral("he"), QStringLiteral("liveness-he@example.org"), { QStringLiteral("Noa") });
        if (QTest::currentTestFailed())
            return;
        loseAndAnswer(QStringLiteral("liveness-he"), QStringLiteral("לא ניתן לשמוע את Noa."), true);
    }
};

QTEST_MAIN(LivenessWindowTest)
#include "LivenessWindowTest.moc"
