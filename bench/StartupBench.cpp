// From starting the program to the first frame of its window drawn: the station (its splash, with no
// secret service on the session bus and no backend answering) next to a bare Qt Quick window with
// one text, each started as its own process. Both print a line for every frame their render loop
// goes through (Qt's scene-graph timing category); the first one that rendered and swapped anything
// (the loop's very first pass, before the window is exposed, takes 0 ms) marks the first frame on
// screen.
//
// Run: scripts/bench StartupBench (under Xvfb, xcb with Mesa GL). The last line gives the ratio.
#include "RatioReporter.h"

#include "FreePort.h"
#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kWaitMs = 30000;

QString binary(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// Starts the program and waits for its first drawn frame; the time in seconds, or a negative value
// (and the output on stderr) when no frame came.
double timeToFirstFrame(const QString& program, QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QElapsedTimer sinceStart;
    sinceStart.start();
    process.start(program, {});
    static const QRegularExpression drawn(QStringLiteral("frame rendered in \\d+ms, sync=\\d+, render=(\\d+), swap=(\\d+)"));
    double seconds = -1;
    while (seconds < 0 && sinceStart.elapsed() < kWaitMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(20);
        output += process.readAll();
        for (auto match = drawn.globalMatch(QString::fromUtf8(output)); match.hasNext();) {
            const auto frame = match.next();
            if (frame.captured(1).toInt() + frame.captured(2).toInt() > 0) {
                seconds = sinceStart.nsecsElapsed() / 1e9;
                break;
            }
        }
    }
    process.kill();
    process.waitForFinished();
    if (seconds < 0)
        std::fprintf(stderr, "%s drew no frame:\n%s\n", qPrintable(program), output.right(3000).constData());
    return seconds;
}

void measure(benchmark::State& state, const QString& program, const QProcessEnvironment& environment)
{
    for (auto _ : state) {
        const double seconds = timeToFirstFrame(program, environment);
        if (seconds < 0) {
            state.SkipWithError("no frame drawn");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void stationSplash(benchmark::State& state)
{
    // A bus where no secret service is present or can be started, as on a desktop without a keyring.
    PrivateSessionBus bus;
    const QString busError = bus.start();
    if (!busError.isEmpty()) {
        state.SkipWithError(qPrintable(busError));
        return;
    }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WIMSY_SECRET_STORE"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("WIMSY_BASE_URL"), QStringLiteral("https://127.0.0.1:%1/").arg(FreePort::pick()));
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QLatin1String(name), home.filePath(QLatin1String(name)));
    measure(state, binary("wimsy-lite"), environment);
}

void bareQuickWindow(benchmark::State& state)
{
    measure(state, binary("BareQuickWindow"), QProcessEnvironment::systemEnvironment());
}

} // namespace

BENCHMARK(stationSplash)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareQuickWindow)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto station = reporter.times.find("stationSplash/iterations:5/manual_time");
    const auto bare = reporter.times.find("bareQuickWindow/iterations:5/manual_time");
    if (station != reporter.times.end() && bare != reporter.times.end() && bare->second > 0)
        std::printf("\nThe station's first splash frame comes %.2f times as late as a bare Qt Quick window's "
                    "(%.0f ms vs %.0f ms after the start).\n",
            station->second / bare->second, station->second, bare->second);
    benchmark::Shutdown();
    return 0;
}
