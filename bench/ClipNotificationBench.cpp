// How long a camera unit's new clip takes to become a desktop notification, next to a bare WebSocket
// echo over TLS on the same loopback in the same run.
//
// - clipUploadToNotify: from the start of the clip's upload (POST subject/{id}/video, multipart, a
//   1 s WebM the camera unit recorded, with the bearer of a member of the group) to the notification
//   server's Notify call (iteration time). It includes the upload, the backend storing and pushing
//   "BROADCAST_VIDEO_UPLOADED" over the station's push channel, the notifications service looking
//   the subject up and the call over a private session bus.
// - bareWebSocketEcho: one text frame of the same size as the push message, there and back over a
//   wss connection to an echo server with the same test authority (iteration time).
//
// Run: scripts/bench ClipNotificationBench. The closing note gives the ratio of the two.
#include "AccountStack.h"
#include "CameraUnitProcess.h"
#include "PairedAccount.h"
#include "PrivateSessionBus.h"
#include "RatioReporter.h"
#include "RecordingNotificationServer.h"
#include "StationServices.h"
#include "TestCertificateAuthority.h"

#include "backend/push/NotificationsService.h"
#include "backend/push/PushChannel.h"
#include "backend/storage/PreferenceKeys.h"
#include "core/ServiceRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QSslKey>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kWaitMs = 30000;

// Runs the event loop until the sender's signal (or the time-out); no polling, so the time taken is
// the time the signal took. False on time-out.
template <typename Sender, typename Signal> bool waitForSignal(Sender* sender, Signal signal)
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    bool arrived = false;
    QObject::connect(sender, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(kWaitMs);
    loop.exec();
    return arrived;
}

// The private bus and its notification server, the account stack, a signed-in station receiving
// its push messages, and one clip recorded by a paired camera unit.
class ClipRig {
public:
    static ClipRig& instance()
    {
        if (!slot())
            slot().reset(new ClipRig);
        return *slot();
    }
    static void release() { slot().reset(); }
    bool ready() const { return m_ready; }

    RecordingNotificationServer& server() { return m_server; }
    DevBackendProcess& backend() { return m_stack.backend(); }

    // Uploads the clip as the unit does; false when the backend refused it.
    bool upload()
    {
        const auto reply = m_stack.control().postFile(
            backend().apiUrl(QStringLiteral("subject/%1/video").arg(m_subjectId)), QStringLiteral("file"),
            QStringLiteral("clip.webm"), "video/webm", m_clip, TestHttpClient::bearer(m_accessToken));
        return reply.status == 200;
    }

private:
    ClipRig()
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
        const QString email = QStringLiteral("bench@example.com");
        m_account->createAccount(email);
        m_station = std::make_unique<StationServices>(backend().baseUrl().toString());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        const auto user = m_station->signIn(email, QLatin1String(PairedAccount::kPassword));
        if (!user)
            return;
        m_subjectId = m_account->createSubject(user->groupUUID, QStringLiteral("Ema"));
        m_accessToken = m_station->stored(PreferenceKeys::accessToken).value_or(QString());
        QCoro::waitFor(m_station->get<NotificationsService>().start());
        if (!QTest::qWaitFor([this] { return m_station->get<PushChannel>().isReady(); }, kWaitMs))
            return;
        // The group's topic takes effect once the token is registered: the first clip shows it.
        QString unitId;
        m_unit = m_account->pairUnit(
            m_station->deviceId(), user->groupUUID, m_subjectId, QStringLiteral("Nursery"), &unitId);
        if (!m_unit || !m_unit->waitForEvent("ready"))
            return;
        const qsizetype before = m_server.notifications().size();
        m_unit->send({ { "recordClip", { { "subject", m_subjectId.toStdString() }, { "seconds", 1 } } } });
        if (!m_unit->waitForEvent("clipUploaded", kWaitMs))
            return;
        if (!QTest::qWaitFor([&] { return m_server.notifications().size() > before; }, kWaitMs))
            return;
        const QStringList clips = QDir(backend().dataDir() + QStringLiteral("/clips")).entryList(QDir::Files);
        if (clips.isEmpty())
            return;
        QFile file(backend().dataDir() + QStringLiteral("/clips/") + clips.first());
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_clip = file.readAll();
        m_ready = !m_clip.isEmpty();
    }
    static std::unique_ptr<ClipRig>& slot()
    {
        static std::unique_ptr<ClipRig> rig;
        return rig;
    }

    PrivateSessionBus m_bus;
    RecordingNotificationServer m_server;
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationServices> m_station;
    std::unique_ptr<CameraUnitProcess> m_unit;
    QString m_subjectId;
    QString m_accessToken;
    QByteArray m_clip;
    bool m_ready = false;
};

void clipUploadToNotify(benchmark::State& state)
{
    ClipRig& rig = ClipRig::instance();
    if (!rig.ready()) {
        state.SkipWithError("the clip rig did not start");
        return;
    }
    for (auto _ : state) {
        const qsizetype before = rig.server().notifications().size();
        qint64 notifiedAt = 0;
        QElapsedTimer clock;
        const QMetaObject::Connection stamp = QObject::connect(&rig.server(), &RecordingNotificationServer::notified,
            &rig.server(), [&] { notifiedAt = clock.nsecsElapsed(); });
        clock.start();
        const bool uploaded = rig.upload();
        if (uploaded && rig.server().notifications().size() == before)
            waitForSignal(&rig.server(), &RecordingNotificationServer::notified);
        QObject::disconnect(stamp);
        if (!uploaded || notifiedAt == 0) {
            state.SkipWithError(uploaded ? "no notification" : "upload refused");
            return;
        }
        state.SetIterationTime(notifiedAt / 1e9);
        // Let the acknowledgement go out before the next clip.
        QTest::qWait(50);
    }
}

// An echo server on loopback with the test authority's certificate, and a client that trusts it.
class EchoRig {
public:
    EchoRig()
        : m_server(QStringLiteral("echo"), QWebSocketServer::SecureMode)
    {
        if (!m_authority.generate())
            return;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QFile certificate(m_authority.serverCertificateFile());
        QFile key(m_authority.serverKeyFile());
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return;
        ssl.setLocalCertificate(QSslCertificate(&certificate));
        ssl.setPrivateKey(QSslKey(&key, QSsl::Ec));
        m_server.setSslConfiguration(ssl);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            QWebSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                [socket](const QString& text) { socket->sendTextMessage(text); });
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            return;
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.addCaCertificates(m_authority.caCertificateFile());
        m_client.setSslConfiguration(trust);
        QUrl url(QStringLiteral("wss://localhost"));
        url.setPort(m_server.serverPort());
        m_client.open(url);
        m_ready = QTest::qWaitFor([this] { return m_client.state() == QAbstractSocket::ConnectedState; }, kWaitMs);
    }
    bool ready() const { return m_ready; }
    QWebSocket& client() { return m_client; }

private:
    TestCertificateAuthority m_authority;
    QWebSocketServer m_server;
    QWebSocket m_client;
    bool m_ready = false;
};

void bareWebSocketEcho(benchmark::State& state)
{
    EchoRig rig;
    if (!rig.ready()) {
        state.SkipWithError("the echo server did not start");
        return;
    }
    // About the size of a clip's push frame.
    const QString frame = QStringLiteral(
        R"({"type":"message","id":"0b7c6f0e-5a7e-4f43-9a55-3d1c0e6f1a2b","topic":"6c8e1d0a-7f0c-4a57-8f1e-2b9d8c7a6e5f","data":{"messageType":"BROADCAST_VIDEO_UPLOADED","data":"{\"createdAt\":1700000000000,\"subjectUuid\":\"9e1f2a3b-4c5d-6e7f-8a9b-0c1d2e3f4a5b\",\"objectUuid\":\"1a2b3c4d-5e6f-7a8b-9c0d-1e2f3a4b5c6d\"}"}})");
    int echoes = 0;
    QObject::connect(&rig.client(), &QWebSocket::textMessageReceived, &rig.client(), [&echoes] { ++echoes; });
    for (auto _ : state) {
        const int before = echoes;
        QElapsedTimer clock;
        clock.start();
        rig.client().sendTextMessage(frame);
        if (!waitForSignal(&rig.client(), &QWebSocket::textMessageReceived) || echoes == before) {
            state.SkipWithError("no echo");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
} // namespace

BENCHMARK(clipUploadToNotify)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareWebSocketEcho)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ServiceRegistry::instance().reset();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto clip = reporter.times.find("clipUploadToNotify/iterations:20/manual_time");
    const auto echo = reporter.times.find("bareWebSocketEcho/iterations:200/manual_time");
    if (clip != reporter.times.end() && echo != reporter.times.end() && echo->second > 0)
        std::printf(
            "\nA clip's upload to its notification takes %.1f times a bare WebSocket echo (%.2f ms vs %.3f ms).\n",
            clip->second / echo->second, clip->second, echo->second);
    benchmark::Shutdown();
    ClipRig::release();
    return 0;
}
