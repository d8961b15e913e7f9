// How long a click on a clip notification takes to show the clip's first video frame, next to
// fetching the same file alone over the same loopback in the same run.
//
// - notificationClickToFirstFrame: from the notification server's "default" action (the user's
//   click, over a private session bus) to the first valid frame in the player's video sink
//   (iteration time). It includes the notifications service's openRecording, the recordings view
//   model asking the backend for the clip (GET subject/{id}/video/{videoId}), the clip fetcher
//   copying the signed link into its private file, and Qt Multimedia (GStreamer) opening, decoding
//   and handing over the first picture. The dialog's QML is left out: the same road as the window
//   takes, without drawing.
// - bareClipFetch: the same signed link fetched alone with QNetworkAccessManager into memory, with
//   the same TLS trust (iteration time).
//
// Run: scripts/bench ClipPlaybackBench. The closing note gives the ratio of the two.
#include "AccountStack.h"
#include "PairedAccount.h"
#include "PrivateSessionBus.h"
#include "RatioReporter.h"
#include "RecordingNotificationServer.h"
#include "StationServices.h"

#include "backend/http/HttpClient.h"
#include "backend/push/NotificationsService.h"
#include "backend/push/PushChannel.h"
#include "backend/repository/SubjectsRepository.h"
#include "core/ServiceRegistry.h"
#include "features/records/ClipFetcher.h"
#include "features/records/RecordsViewmodel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kWaitMs = 30000;

// The private bus and its notification server, the account stack, a signed-in station receiving
// its push messages, and one clip (the backend's sample video) whose notification is shown.
class PlaybackRig {
public:
    static PlaybackRig& instance()
    {
        if (!slot())
            slot().reset(new PlaybackRig);
        return *slot();
    }
    static void release() { slot().reset(); }
    bool ready() const { return m_ready; }

    RecordingNotificationServer& server() { return m_server; }
    NotificationsService& notifications() { return m_station->get<NotificationsService>(); }
    uint notificationId() const { return m_notificationId; }
    const QString& url() const { return m_url; }
    QSslConfiguration ssl() { return m_station->get<HttpClient>().options().ssl; }

private:
    PlaybackRig()
    {
        if (!m_bus.start().isEmpty() || !m_server.start(m_bus.address()).isEmpty())
            return;
        QString error;
        if (!m_stack.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        m_stack.exportStationEnvironment();
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
        const QString email = QStringLiteral("playback-bench@example.com");
        m_account->createAccount(email);
        m_station = std::make_unique<StationServices>(m_stack.backend().baseUrl().toString());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        const auto user = m_station->signIn(email, QLatin1String(PairedAccount::kPassword));
        if (!user)
            return;
        const QString subjectId = m_account->createSubject(user->groupUUID, QStringLiteral("Ema"));
        QCoro::waitFor(notifications().start());
        if (!QTest::qWaitFor([this] { return m_station->get<PushChannel>().isReady(); }, kWaitMs))
            return;
        // The group's topic takes effect once the token is registered: clips until one is shown.
        QString clipId;
        for (int attempt = 0; attempt < 10 && m_server.notifications().isEmpty(); ++attempt) {
            const QJsonArray added
                = m_account->control()
                      .post(m_stack.backend().controlUrl(QStringLiteral("subjects/%1/clips").arg(subjectId)), "{}")
                      .json()
                      .array();
            clipId = added.at(0).toObject().value(QStringLiteral("objectUuid")).toString();
            if (QTest::qWaitFor([this] { return !m_server.notifications().isEmpty(); }, 3000))
                break;
        }
        if (m_server.notifications().isEmpty())
            return;
        m_notificationId = m_server.notifications().last().id;
        const auto clip = QCoro::waitFor(m_station->get<SubjectsRepository>().getVideo(subjectId, clipId));
        if (!clip.isSuccess())
            return;
        m_url = clip.value()->url;
        m_ready = true;
    }
    static std::unique_ptr<PlaybackRig>& slot()
    {
        static std::unique_ptr<PlaybackRig> rig;
        return rig;
    }

    PrivateSessionBus m_bus;
    RecordingNotificationServer m_server;
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationServices> m_station;
    uint m_notificationId = 0;
    QString m_url;
    bool m_ready = false;
};

void notificationClickToFirstFrame(benchmark::State& state)
{
    PlaybackRig& rig = PlaybackRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("the playback rig did not start");
        return;
    }
    for (auto _ : state) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QPointer<RecordsViewmodel> records;
        ClipFetcher fetcher(rig.ssl());
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        qint64 shownAt = 0;
        QElapsedTimer clock;
        // What the window does with the click: the dialog's view model, the fetch, the player.
        const auto opened = QObject::connect(&rig.notifications(), &NotificationsService::openRecording, &loop,
            [&](const QString& subjectId, const QString& videoId) {
                records = new RecordsViewmodel(RecordsViewmodel::Services::fromRegistry());
                QObject::connect(
                    records, &RecordsViewmodel::videoToPlay, &loop, [&](const QString& url) { fetcher.fetch(url); });
                records->open(subjectId, videoId);
            });
        QObject::connect(&fetcher, &ClipFetcher::fetched, &loop, [&](const QUrl& local) {
            player.setSource(local);
            player.play();
        });
        QObject::connect(&fetcher, &ClipFetcher::failed, &loop, &QEventLoop::quit);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& frame) {
            if (frame.isValid() && shownAt == 0) {
                shownAt = clock.nsecsElapsed();
                loop.quit();
            }
        });
        timeout.start(kWaitMs);
        clock.start();
        rig.server().click(rig.notificationId());
        loop.exec();
        QObject::disconnect(opened);
        player.stop();
        if (records)
            records->dispose();
        if (shownAt == 0) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(shownAt / 1e9);
    }
}

void bareClipFetch(benchmark::State& state)
{
    PlaybackRig& rig = PlaybackRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("the playback rig did not start");
        return;
    }
    QNetworkAccessManager manager;
    for (auto _ : state) {
        QNetworkRequest request { QUrl(rig.url()) };
        request.setSslConfiguration(rig.ssl());
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 took = clock.nsecsElapsed();
        const bool fetched
            = reply->isFinished() && reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
        reply->deleteLater();
        if (!fetched) {
            state.SkipWithError("fetch failed");
            return;
        }
        state.SetIterationTime(took / 1e9);
    }
}

} // namespace

BENCHMARK(notificationClickToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareClipFetch)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ServiceRegistry::instance().reset();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto click = reporter.times.find("notificationClickToFirstFrame/iterations:10/manual_time");
    const auto fetch = reporter.times.find("bareClipFetch/iterations:50/manual_time");
    if (click != reporter.times.end() && fetch != reporter.times.end() && fetch->second > 0)
        std::printf("\nA clip notification's click to the first frame takes %.1f times fetching the clip alone "
                    "(%.2f ms vs %.3f ms).\n",
            click->second / fetch->second, click->second, fetch->second);
    benchmark::Shutdown();
    PlaybackRig::release();
    return 0;
}
