// What the monitoring grid costs as it grows: the station's window (xcb under Xvfb, Mesa's software
// GL, so video is really drawn) watching 1, then 4 children with video on, each picture coming from
// its own camera unit on the same machine, against the development backend and mosquitto.
//
// For each size, over a 10-second window once every tile shows pictures: pictures reaching each
// tile's video view per second (min and mean over the tiles), frames the window drew per second,
// the station's CPU (user + system time over wall time; 100 % = one core) and the camera units'
// CPU together. Printed as figures and as the ratios fps 4/1 and CPU 4/(4 x 1).
//
// Run it under an X server: scripts/bench MonitoringGridBench (it uses xvfb-run for this one).
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationWindow.h"
#include "TestMedia.h"

#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/ScreenState.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "ui/navigation/RouterConfiguration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QVideoSink>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Upper bound for each wait: the station discovering every unit, every tile shown and connected,
// and every tile passing 30 pictures.
constexpr int kWaitMs = 60000;
// Length of the measured window; the rates divide by the elapsed time actually measured, not by
// this constant.
constexpr int kMeasureMs = 10000;

// One grid size's results: picture and frame rates per second, and CPU as a percentage where 100
// means one full core.
struct Figures {
    double minFps = 0;
    double meanFps = 0;
    double windowFps = 0;
    double stationCpu = 0;
    double unitsCpu = 0;
};

// User plus system time of the whole station process (all its threads), in seconds; measure()
// takes the difference over the window and divides by wall time, so 3 CPU seconds over 10 s gives
// 30 %.
double ownCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// CPU seconds of this process's camera units (children named wimsy-camera-unit), from /proc.
double unitsCpuSeconds()
{
    double seconds = 0;
    // utime and stime in /proc/<pid>/stat are counted in clock ticks, so this converts them to
    // seconds.
    const long ticks = sysconf(_SC_CLK_TCK);
    // Only numeric entries under /proc are processes; everything else is skipped.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The name sits in parentheses and may itself contain spaces or parentheses, so it is
        // bounded by the first "(" and the last ")".
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        // The kernel keeps at most 15 characters of a process name, which is why only this prefix
        // can be matched.
        if (open < 0 || close < 0 || !text.mid(open + 1, close - open - 1).startsWith("wimsy-camera-un"))
            continue;
        // The fields start two characters after ")", past the closing parenthesis and its space;
        // only direct children of this process (ppid equal to getpid) are summed.
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        // After the name: state(0) ppid(1) ... utime(11) stime(12).
        if (fields.size() > 12 && fields.at(1).toLongLong() == getpid())
            seconds += double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticks;
    }
    return seconds;
}

// Runs the broker, the development backend, the station window and one camera unit per child.
// start() must succeed before measure(), which can then run for any count up to the number of
// children started.
class GridRig {
public:
    // Each step needs the one before it: the backend gets the broker's certificates, and the CA
    // file and API key go into the environment only once the backend has started, before the
    // account and the window are created.
    bool start(int children)
    {
        TestMedia::use();
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        QString error;
        if (!m_broker.start(&error)) {
            qWarning("no broker: %s", qPrintable(error));
            return false;
        }
        DevBackendProcess::Options options;
        options.certificates = &m_broker.certificates();
        m_backend = std::make_unique<DevBackendProcess>(options);
        if (!m_backend->start(&error)) {
            qWarning("no backend: %s", qPrintable(error));
            return false;
        }
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toUtf8());
        qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
        m_account = std::make_unique<PairedAccount>(*m_backend, m_broker);
        if (!m_account->useBroker())
            return false;
        m_window = std::make_unique<StationWindow>(m_backend->baseUrl().toString());
        m_logs = std::make_unique<LogCapture>();
        const QString email = QStringLiteral("grid-bench@example.org");
        m_account->createAccount(email);
        const auto user = m_window->services.signIn(email, QLatin1String(PairedAccount::kPassword));
        if (!user)
            return false;
        RouterConfiguration::getInstance().setIsLoggedIn(true);
        const QString station = m_window->services.deviceId();
        // Each child gets a subject and a paired camera unit; an empty unitId means the pairing
        // failed. The unit processes stay alive for as long as m_units holds them.
        for (int i = 0; i < children; ++i) {
            const QString name = QStringLiteral("Child %1").arg(i + 1);
            m_subjects.append(ApiSubject { m_account->createSubject(user->groupUUID, name), name, QStringLiteral("DEFAULT_1") });
            QString unitId;
            m_units.push_back(m_account->pairUnit(station, user->groupUUID, m_subjects.last().uuid,
                QStringLiteral("Nursery %1").arg(i + 1), &unitId, { QStringLiteral("--core-version"), QStringLiteral("1.2.0") }));
            if (unitId.isEmpty())
                return false;
        }
        // The result of start() is whether the station's discoverer knew a slave device for every
        // subject within kWaitMs.
        m_window->services.joinDiscovery(user->groupUUID);
        return QTest::qWaitFor([&] {
            for (const ApiSubject& subject : std::as_const(m_subjects)) {
                if (!m_window->services.get<DeviceDiscoverer>().getSlaveDevice(subject.uuid))
                    return false;
            }
            return true;
        }, kWaitMs);
    }

    // Watches the first `count` children with video on and measures.
    std::optional<Figures> measure(int count)
    {
        // m_subjects.at() requires count to be no more than the number of children start()
        // created.
        QVariantList maps;
        for (int i = 0; i < count; ++i)
            maps.append(ScreenState::subjectMap(m_subjects.at(i)));
        m_window->router().push(QStringLiteral("/master"), maps);
        std::vector<QQuickItem*> tiles;
        const bool shown = QTest::qWaitFor([&] {
            tiles.clear();
            for (int i = 0; i < count; ++i) {
                // A single subject is shown as one full-screen item; more are grid cells named
                // after each subject's uuid.
                const QString name = count == 1 ? QStringLiteral("fullScreenSubject") : QStringLiteral("gridCell:") + m_subjects.at(i).uuid;
                QQuickItem* tile = m_window->find(name);
                SubjectViewmodel* model = SubjectViewmodel::registered(m_subjects.at(i).uuid);
                // A tile counts only once its view model is registered and the master subject is
                // connected; tiles is rebuilt on every attempt, so a partial list never remains.
                if (!tile || !model || model->masterSubject()->connectionStatus() != ConnectionStatus::connected)
                    return false;
                tiles.push_back(tile);
            }
            return true;
        }, kWaitMs);
        if (!shown) {
            std::fprintf(stderr, "MonitoringGridBench: %d subject(s) not all shown and connected\n", count);
            return std::nullopt;
        }
        // pictures and drawn are captured by reference; the connections are collected here so they
        // can be disconnected before the function returns normally.
        std::vector<int> pictures(count, 0);
        std::vector<QMetaObject::Connection> connections;
        for (int i = 0; i < count; ++i) {
            SubjectViewmodel::registered(m_subjects.at(i).uuid)->switchVideoOn(true);
            QQuickItem* output = StationWindow::findIn(tiles.at(i), QStringLiteral("remoteVideo"));
            // Video is switched on before the sink is looked up; a tile without a remoteVideo item
            // or sink ends the measurement with no result.
            auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
            if (!sink)
                return std::nullopt;
            connections.push_back(QObject::connect(sink, &QVideoSink::videoFrameChanged, [&pictures, i] { ++pictures[i]; }));
        }
        int drawn = 0;
        // frameSwapped counts the frames the whole window drew, independently of how many tiles
        // there are.
        connections.push_back(QObject::connect(&m_window->window, &QQuickWindow::frameSwapped, [&drawn] { ++drawn; }));
        // Every tile shows pictures, then a moment to settle.
        if (!QTest::qWaitFor([&] { return std::all_of(pictures.begin(), pictures.end(), [](int n) { return n > 30; }); }, kWaitMs)) {
            for (int i = 0; i < count; ++i)
                std::fprintf(stderr, "MonitoringGridBench: %d subject(s), tile %d: %d pictures\n", count, i, pictures[i]);
            return std::nullopt;
        }
        // After every tile has passed 30 pictures, there is a 2 s pause to settle, then the
        // counters are zeroed so that warm-up pictures are not counted.
        QTest::qWait(2000);
        std::fill(pictures.begin(), pictures.end(), 0);
        drawn = 0;
        const double cpuBefore = ownCpuSeconds();
        const double unitsBefore = unitsCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(kMeasureMs);
        // Elapsed time is read from the clock because qWait can overrun; for example, 250 pictures
        // over 10.0 s gives 25 fps.
        const double seconds = clock.nsecsElapsed() / 1e9;
        Figures figures;
        figures.stationCpu = 100 * (ownCpuSeconds() - cpuBefore) / seconds;
        figures.unitsCpu = 100 * (unitsCpuSeconds() - unitsBefore) / seconds;
        figures.windowFps = drawn / seconds;
        figures.minFps = *std::min_element(pictures.begin(), pictures.end()) / seconds;
        double total = 0;
        for (int n : pictures)
            total += n;
        // The mean is taken per tile: tiles with 240 and 260 pictures over 10 s give 500 / 2 / 10
        // = 25 fps.
        figures.meanFps = total / count / seconds;
        for (const auto& connection : connections)
            QObject::disconnect(connection);
        // Leaving the screen ends every session it started.
        m_window->router().pop();
        // Three seconds let the ended sessions wind down before the next measure() call pushes the
        // screen again.
        QTest::qWait(3000);
        return figures;
    }

private:
    MosquittoProcess m_broker;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationWindow> m_window;
    std::unique_ptr<LogCapture> m_logs;
    QList<ApiSubject> m_subjects;
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;
};

void print(const char* label, const Figures& figures)
{
    std::printf("%-10s tile fps min %5.1f mean %5.1f | window fps %5.1f | station CPU %5.1f %% | units CPU %5.1f %%\n",
        label, figures.minFps, figures.meanFps, figures.windowFps, figures.stationCpu, figures.unitsCpu);
}

} // namespace

// xcb is used only when no platform has been chosen, so a QT_QPA_PLATFORM that is already set
// still applies.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    int result = 1;
    {
        // All four children are started once, and both sizes are measured on the same rig, one
        // child first. The scope destroys the rig (units first, broker last, in reverse order of
        // the members) before the registry is reset.
        GridRig rig;
        if (!rig.start(4)) {
            std::fprintf(stderr, "MonitoringGridBench: the backend, broker or camera units did not start\n");
            return 1;
        }
        const std::optional<Figures> one = rig.measure(1);
        const std::optional<Figures> four = rig.measure(4);
        if (one && four) {
            print("1 subject", *one);
            print("4 subjects", *four);
            // A ratio of 1.0 means scaling in proportion: each tile keeps its rate, and CPU grows
            // fourfold. For example, 20 % of CPU with one child and 60 % with four gives 0.75.
            std::printf("ratios: tile fps mean 4/1 %.2f, min 4/1 %.2f, window fps 4/1 %.2f, station CPU 4/(4 x 1) %.2f, "
                        "units CPU 4/(4 x 1) %.2f\n",
                four->meanFps / one->meanFps, four->minFps / one->minFps, four->windowFps / one->windowFps,
                four->stationCpu / (4 * one->stationCpu), four->unitsCpu / (4 * one->unitsCpu));
            result = 0;
        } else {
            std::fprintf(stderr, "MonitoringGridBench: pictures did not reach every tile\n");
        }
    }
    ServiceRegistry::instance().reset();
    return result;
}
