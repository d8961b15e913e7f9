// How fast a child is heard and seen once the monitoring screen opens it, next to the engine's own
// floor (two bare webrtcbin elements in one process, as in PeerConnectionBench) in the same run.
//
// - subjectFirstAudio: from making the SubjectViewmodel (as the screen does, every service from the
//   registry, signed in to the development backend) to the child's first audio buffer. It includes
//   the group id, the messaging settings, the session's subscriptions, the wait for the unit's next
//   status (about one a second), negotiation and the replayed "audio" control. Counter
//   firstFrameAfterVideoOnMs: from switchVideoOn(true), once sound flows, to the first picture of the
//   unit's camera (told from its black frames by the time it stamps into them).
// - bareFirstAudio: the bare pair, from making it to its first audio buffer; counter firstFrameMs to
//   its first decoded picture.
#include "BarePair.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StampedFrame.h"
#include "StationServices.h"
#include "TestMedia.h"

#include "features/monitoring/SubjectViewmodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWaitMs = 30000;

// The development backend and mosquitto, an account with one child whose unit joined with a
// pairing code, the station signed in with discovery joined.
class SubjectRig {
public:
    static SubjectRig& instance()
    {
        if (!slot())
            slot().reset(new SubjectRig);
        return *slot();
    }
    static void release() { slot().reset(); }
    bool ready() const { return m_ready; }
    const QString& subjectId() const { return m_subjectId; }

private:
    static std::unique_ptr<SubjectRig>& slot()
    {
        static std::unique_ptr<SubjectRig> rig;
        return rig;
    }

    SubjectRig()
    {
        TestMedia::use();
        QString error;
        if (!m_broker.start(&error)) {
            qWarning("no broker: %s", qPrintable(error));
            return;
        }
        DevBackendProcess::Options options;
        options.certificates = &m_broker.certificates();
        m_backend = std::make_unique<DevBackendProcess>(options);
        if (!m_backend->start(&error)) {
            qWarning("no backend: %s", qPrintable(error));
            return;
        }
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toUtf8());
        qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
        PairedAccount account(*m_backend, m_broker);
        if (!account.useBroker())
            return;
        m_station = std::make_unique<StationServices>(m_backend->baseUrl().toString());
        m_logs = std::make_unique<LogCapture>();
        const QString email = QStringLiteral("bench@example.org");
        account.createAccount(email);
        const auto user = m_station->signIn(email, QLatin1String(PairedAccount::kPassword));
        if (!user)
            return;
        m_subjectId = account.createSubject(user->groupUUID, QStringLiteral("Ada"));
        QString unitId;
        m_unit = account.pairUnit(m_station->deviceId(), user->groupUUID, m_subjectId, QStringLiteral("Nursery"), &unitId);
        if (unitId.isEmpty())
            return;
        m_station->joinDiscovery(user->groupUUID);
        m_ready = QTest::qWaitFor(
            [&] { return m_station->get<DeviceDiscoverer>().getSlaveDevice(m_subjectId).has_value(); }, kWaitMs);
    }

    MosquittoProcess m_broker;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<StationServices> m_station;
    std::unique_ptr<LogCapture> m_logs;
    std::unique_ptr<CameraUnitProcess> m_unit;
    QString m_subjectId;
    bool m_ready = false;
};

void subjectFirstAudio(benchmark::State& state)
{
    SubjectRig& rig = SubjectRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("no backend, broker or camera unit");
        return;
    }
    double frameMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto* model = new SubjectViewmodel(rig.subjectId(), SubjectViewmodel::Services::fromRegistry());
        MasterSubject& session = *model->masterSubject();
        if (!QTest::qWaitFor([&] { return session.remoteAudioBuffers() > 0; }, kWaitMs)) {
            state.SkipWithError("no sound");
            model->dispose();
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        qint64 pictureAt = -1;
        QObject::connect(session.remoteRenderer(), &VideoRenderer::frameRendered, [&] {
            if (pictureAt < 0 && stampOf(session.remoteRenderer()->lastFrame()))
                pictureAt = clock.nsecsElapsed();
        });
        clock.restart();
        model->switchVideoOn(true);
        if (!QTest::qWaitFor([&] { return pictureAt >= 0; }, kWaitMs)) {
            state.SkipWithError("no picture");
            model->dispose();
            break;
        }
        frameMs += pictureAt / 1e6;
        // Leaving as the screen does: the unit turns its camera off and forgets this connection.
        model->switchVideoOn(false);
        model->stopMonitoring();
        model->dispose();
        QTest::qWait(1500);
    }
    state.counters["firstFrameAfterVideoOnMs"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
}

void bareFirstAudio(benchmark::State& state)
{
    double frameMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        BarePair pair(true);
        qint64 frameAt = -1;
        qint64 audioAt = -1;
        const bool arrived = QTest::qWaitFor(
            [&] {
                if (frameAt < 0 && pair.videoFrames > 0)
                    frameAt = clock.nsecsElapsed();
                if (audioAt < 0 && pair.audioBuffers > 0)
                    audioAt = clock.nsecsElapsed();
                return frameAt >= 0 && audioAt >= 0;
            },
            kWaitMs);
        if (!arrived) {
            state.SkipWithError("no picture or no sound");
            break;
        }
        state.SetIterationTime(audioAt / 1e9);
        frameMs += frameAt / 1e6;
    }
    state.counters["firstFrameMs"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(subjectFirstAudio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareFirstAudio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    gst_init(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SubjectRig::release();
    return 0;
}
