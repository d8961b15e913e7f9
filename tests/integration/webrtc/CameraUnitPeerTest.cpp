#include "CameraUnitProcess.h"
#include "LogCapture.h"
#include "ManualWatchdogTimer.h"
#include "MosquittoProcess.h"
#include "PolitenessRows.h"
#include "StampedFrame.h"
#include "StationPeer.h"
#include "TestMedia.h"

#include "core/ServiceRegistry.h"
#include "media/PeerConnection.h"
#include "media/RtpSendTrack.h"
#include "media/SdpPayloadTypes.h"
#include "media/VideoRenderer.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/RtcMessage.h"
#include "messaging/model/EnableData.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

namespace {
constexpr int kConnectMs = 30000;
const QString kSubject = QStringLiteral("s1");

using Event = CameraUnitProcess::Event;

// "<subtype>[ <TYPE>|empty]" of an rtc message, as both journals write it.
QString rtcEntry(const QString& subtype, const std::optional<nlohmann::ordered_json>& data)
{
    if (subtype != QLatin1String("sdp"))
        return subtype;
    if (!data || !data->is_object())
        return QStringLiteral("sdp empty");
    return QStringLiteral("sdp ") + QString::fromStdString(data->value("type", ""));
}

} // namespace

// The station's PeerConnection against the simulated camera unit, a separate process with its own
// webrtcbin, through mosquitto over TLS on loopback.
class CameraUnitPeerTest : public QObject {
    Q_OBJECT
private:
    MosquittoProcess m_broker;
    std::unique_ptr<LogCapture> m_logs;
    QString m_stationId;
    QString m_unitId;
    std::unique_ptr<StationPeer> m_peer = std::make_unique<StationPeer>();
    std::unique_ptr<CameraUnitProcess> m_unit;
    // What the station received, in order, from whichever sender: "<sender> <entry>".
    QStringList m_journal;
    // Candidates per received addIce message.
    QList<int> m_candidatesPerMessage;

    void startUnit(const QString& unitId, QStringList extra = {})
    {
        m_unitId = unitId;
        QStringList arguments { QStringLiteral("--broker"), QStringLiteral("mqtts://localhost:%1").arg(m_broker.port()),
            QStringLiteral("--ca-file"), m_broker.caFile(), QStringLiteral("--user"), m_broker.user(),
            QStringLiteral("--password"), m_broker.password(), QStringLiteral("--group"), QStringLiteral("g1"),
            QStringLiteral("--device-id"), unitId, QStringLiteral("--subject"), kSubject,
            QStringLiteral("--synthetic-audio"), QStringLiteral("--ice-address"), QStringLiteral("127.0.0.1") };
        m_unit = std::make_unique<CameraUnitProcess>(arguments + extra);
        QVERIFY(m_unit->waitForEvent("ready"));
    }

    // The station's side as the subject session sets it up: Messenger, PeerConnection, rtc subscription.
    void startStation(const QString& stationId, std::unique_ptr<WatchdogTimer> timer = nullptr)
    {
        m_stationId = stationId;
        m_peer->provider = std::make_shared<MqttProviderImpl>();
        m_peer->messenger = Messenger::make(m_broker.settingsFor(stationId, QStringLiteral("g1")), m_peer->provider);
        m_peer->messenger->subscribe(
            CoreMessageType::rtc, &m_peer->subscriber, [this](const std::shared_ptr<const BaseMessage>& message) {
                const auto rtc = std::dynamic_pointer_cast<const RtcMessage>(message);
                if (!rtc)
                    return;
                m_journal.append(rtc->sender + QLatin1Char(' ') + rtcEntry(rtc->subtypeName(), rtc->data));
                if (rtc->subtype == RtcMessageSubtype::addIce && rtc->data && rtc->data->is_array())
                    m_candidatesPerMessage.append(int(rtc->data->size()));
                if (m_peer->connection)
                    m_peer->connection->messageReceived(*rtc);
            });
        // A broker client torn down while it connects aborts the process: wait for the subscription.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_peer->provider->subscribedTopics().contains(QStringLiteral("wimsy3/g1/rtc/") + stationId); },
            10000));
        m_peer->connection = PeerConnection::make(
            m_peer->messenger, {}, stationId, m_unitId, &m_peer->local, &m_peer->remote, std::move(timer));
    }

    // What the unit received from the station and what it sent, in order, as rtcEntry writes them.
    QStringList unitReceived()
    {
        QStringList entries;
        for (const Event& event : m_unit->events()) {
            if (event.value("event", "") == "received" && event.value("type", "") == "rtc"
                && event.value("sender", "") == m_stationId.toStdString()) {
                const auto& data = event.at("data");
                entries.append(rtcEntry(QString::fromStdString(event.value("subtype", "")),
                    data.is_null() ? std::nullopt : std::optional<nlohmann::ordered_json>(data)));
            }
        }
        return entries;
    }
    QStringList unitSent()
    {
        QStringList entries;
        for (const Event& event : m_unit->events()) {
            if (event.value("event", "") != "rtcSent")
                continue;
            QString entry = QString::fromStdString(event.value("subtype", ""));
            if (entry == QLatin1String("sdp"))
                entry += QLatin1Char(' ') + QString::fromStdString(event.value("sdpType", ""));
            entries.append(entry);
        }
        return entries;
    }
    bool unitState(const char* kind, const char* state)
    {
        return m_unit->count([&](const Event& event) {
            return event.value("event", "") == "peerState" && event.value("kind", "") == kind
                && event.value("state", "") == state;
        }) > 0;
    }
    // The loudest talk-back the unit reported since event index `from`, and how many buffers it has heard.
    std::pair<double, int> talkbackSince(qsizetype from)
    {
        double loudest = 0;
        int buffers = 0;
        const auto& all = m_unit->events();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (all[i].value("event", "") != "talkback")
                continue;
            loudest = std::max(loudest, all[i].value("peak", 0.0));
            buffers = all[i].value("audioBuffers", 0);
        }
        return { loudest, buffers };
    }

    // The frames of the station's picture the unit has decoded, as its last report says.
    int talkbackFramesSince(qsizetype from)
    {
        int frames = 0;
        const auto& all = m_unit->events();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (all[i].value("event", "") == "talkback")
                frames = all[i].value("videoFrames", 0);
        }
        return frames;
    }

    void control(const char* subtype, bool enable)
    {
        const Message envelope { m_stationId, QDateTime::currentMSecsSinceEpoch(), QStringLiteral("control"),
            QString::fromLatin1(subtype) };
        m_peer->provider->publish(QStringLiteral("wimsy3/g1/%1/control/%2").arg(kSubject, QString::fromLatin1(subtype)),
            envelope, EnableData { enable }.toJson());
    }
    void rtcFrom(const QString& sender, const char* subtype, const QString& dataText)
    {
        const Message envelope { sender, QDateTime::currentMSecsSinceEpoch(), QStringLiteral("rtc"),
            QString::fromLatin1(subtype) };
        m_peer->provider->publish(QStringLiteral("wimsy3/g1/rtc/") + m_stationId, envelope, dataText);
    }

    bool connected()
    {
        return m_peer->connection->connectionState() == PeerConnectionState::connected
            && unitState("connection", "connected");
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<PeerConnectionState>();
        qRegisterMetaType<IceConnectionState>();
        QVERIFY2(
            QFileInfo::exists(CameraUnitProcess::executablePath()), qPrintable(CameraUnitProcess::executablePath()));
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        TestMedia::use();
    }
    void init()
    {
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        m_journal.clear();
        m_candidatesPerMessage.clear();
    }
    void cleanup()
    {
        // What the unit and the station did, for the reader of a failed run.
        if (QTest::currentTestFailed() && m_unit) {
            m_unit->printEvents();
            m_logs->print(3000);
        }
        m_peer = std::make_unique<StationPeer>();
        m_unit.reset();
        ServiceRegistry::instance().reset();
    }
    void cleanupTestCase() { m_broker.stop(); }

    void negotiatesAndCarriesMediaBothWays_data() { PolitenessRows::add(1, 2); }
    void negotiatesAndCarriesMediaBothWays()
    {
        QFETCH(QString, stationId);
        QFETCH(QString, unitId);
        startUnit(unitId);
        startStation(stationId);
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);

        // The polite side asks with an empty SDP and answers; only the impolite side offers.
        const QStringList fromStation = unitReceived();
        const QStringList toStation = m_journal.filter(QRegularExpression("^" + unitId + " sdp"))
                                          .replaceInStrings(QRegularExpression("^" + unitId + " "), QString());
        const QStringList fromUnit = unitSent().filter(QStringLiteral("sdp"));
        QCOMPARE(toStation.mid(0, fromUnit.size()), fromUnit.mid(0, toStation.size()));
        const bool stationPolite = stationId < unitId;
        const QStringList politeSent = (stationPolite ? fromStation : fromUnit).filter(QStringLiteral("sdp"));
        const QStringList impoliteSent = (stationPolite ? fromUnit : fromStation).filter(QStringLiteral("sdp"));
        QVERIFY2(!politeSent.isEmpty() && !impoliteSent.isEmpty(), qPrintable(m_journal.join('\n')));
        QCOMPARE(politeSent.first(), QStringLiteral("sdp empty"));
        // The station asks once: the engine's own negotiation-needed while its tracks are built must
        // not ask again (the unit would offer twice).
        if (stationPolite)
            QCOMPARE(politeSent.count(QStringLiteral("sdp empty")), 1);
        QVERIFY(politeSent.filter(QStringLiteral("OFFER")).isEmpty());
        QVERIFY(politeSent.contains(QStringLiteral("sdp ANSWER")));
        QCOMPARE(impoliteSent.first(), QStringLiteral("sdp OFFER"));
        QVERIFY(impoliteSent.filter(QStringLiteral("ANSWER")).isEmpty() && !impoliteSent.contains("sdp empty"));
        // Candidates trickle both ways, one per message.
        QVERIFY(fromStation.contains(QStringLiteral("addIce")));
        QVERIFY(!m_candidatesPerMessage.isEmpty());
        QVERIFY(
            std::all_of(m_candidatesPerMessage.begin(), m_candidatesPerMessage.end(), [](int n) { return n == 1; }));
        QVERIFY(m_logs->contains(QStringLiteral("Adding candidate candidate:")));

        // Until the station asks, the unit sends black frames and silence; asked, its stamped test
        // picture and its tone arrive.
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->remote.frameCount() >= 30, kConnectMs);
        QCOMPARE(m_peer->remote.lastFrameSize(), QSize(640, 360));
        QVERIFY(!stampOf(m_peer->remote.lastFrame()));
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->connection->remoteAudioBufferCount() >= 20, kConnectMs);
        QVERIFY2(m_peer->connection->remoteAudioPeak() < 0.01,
            qPrintable(QString::number(m_peer->connection->remoteAudioPeak())));
        control("video", true);
        control("audio", true);
        QTRY_VERIFY_WITH_TIMEOUT(stampOf(m_peer->remote.lastFrame()).has_value(), kConnectMs);
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - *stampOf(m_peer->remote.lastFrame());
        QVERIFY2(age >= 0 && age < 10000, qPrintable(QString::number(age)));
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->connection->remoteAudioPeak() > 0.1, kConnectMs);

        // Bandwidth feedback: whichever side offered, the station's description names transport-wide
        // congestion control for both media, and the unit hears the station's feedback every second.
        QString stationSdp;
        for (const Event& event : m_unit->events()) {
            if (event.value("event", "") == "received" && event.value("subtype", "") == "sdp"
                && event.at("data").is_object())
                stationSdp = QString::fromStdString(event.at("data").value("description", ""));
        }
        for (const char* media : { "audio", "video" }) {
            QVERIFY2(SdpPayloadTypes::extensionId(stationSdp, QLatin1String(media), RtpSendTrack::transportWideCcUri()),
                qPrintable(stationSdp));
        }
        const qsizetype feedbackMark = m_unit->events().size();
        const auto feedbackSeconds = [&] {
            QList<int> perSecond;
            const auto& all = m_unit->events();
            for (qsizetype i = feedbackMark; i < all.size(); ++i) {
                if (all[i].value("event", "") == "feedback")
                    perSecond.append(all[i].value("twccPerSecond", 0));
            }
            return perSecond;
        };
        QVERIFY(m_unit->waitFor([&](const Event&) { return feedbackSeconds().size() >= 4; }, kConnectMs));
        const QList<int> perSecond = feedbackSeconds();
        QVERIFY2(std::all_of(perSecond.begin(), perSecond.end(), [](int n) { return n >= 1; }),
            qPrintable(QString::number(perSecond.size()) + QStringLiteral(" seconds, some without feedback")));

        // Talk-back: the station's microphone reaches the unit silent until the session enables it.
        const qsizetype mark = m_unit->events().size();
        const int heardBefore = talkbackSince(0).second;
        QTRY_VERIFY_WITH_TIMEOUT(talkbackSince(mark).second >= heardBefore + 50, kConnectMs);
        QVERIFY2(talkbackSince(mark).first < 0.01, qPrintable(QString::number(talkbackSince(mark).first)));
        m_peer->connection->setSendingAudioEnabled(true);
        const qsizetype enabled = m_unit->events().size();
        QTRY_VERIFY_WITH_TIMEOUT(talkbackSince(enabled).first > 0.1, kConnectMs);

        // The parent's picture: black frames keep the unit's decoder fed until the station's camera
        // is switched on; then its picture shows, and black again once it is off.
        const auto pictureEvents = [&] {
            QList<bool> showing;
            for (const Event& event : m_unit->events()) {
                if (event.value("event", "") == "talkbackPicture")
                    showing.append(event.value("showing", false));
            }
            return showing;
        };
        const int framesSoFar = talkbackFramesSince(0);
        QTRY_VERIFY_WITH_TIMEOUT(talkbackFramesSince(0) >= framesSoFar + 30, kConnectMs);
        QVERIFY(pictureEvents().isEmpty());
        m_peer->connection->setSendingVideoEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(pictureEvents(), QList<bool> { true }, kConnectMs);
        m_peer->connection->setSendingVideoEnabled(false);
        QTRY_COMPARE_WITH_TIMEOUT(pictureEvents(), (QList<bool> { true, false }), kConnectMs);
        const int blackFrames = talkbackFramesSince(0);
        QTRY_VERIFY_WITH_TIMEOUT(talkbackFramesSince(0) >= blackFrames + 30, kConnectMs);
        QCOMPARE(pictureEvents(), (QList<bool> { true, false }));

        const QStringList errors = m_logs->messages(LogLevel::error);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n').left(2000)));
    }

    void foreignAndStaleSignallingChangeNothing()
    {
        startUnit(QStringLiteral("a3"));
        startStation(QStringLiteral("b3"));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        QTest::qWait(500);
        m_logs->clear();
        const int before = m_journal.size();

        // A third device's answer and candidates arrive but are not the peer's: nothing happens.
        const QString answer = QStringLiteral(R"({"type":"ANSWER","description":"v=0\r\n"})");
        const QString candidates
            = QStringLiteral(R"([{"sdp":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host","sdpMLineIndex":0}])");
        rtcFrom(QStringLiteral("c3"), "sdp", answer);
        rtcFrom(QStringLiteral("c3"), "addIce", candidates);
        QTRY_VERIFY_WITH_TIMEOUT(m_journal.mid(before).contains(QStringLiteral("c3 addIce")), 10000);
        QVERIFY(m_journal.mid(before).contains(QStringLiteral("c3 sdp ANSWER")));
        for (const char* reaction : { "Ignoring", "Setting remote description", "Adding candidate" })
            QVERIFY2(!m_logs->contains(QString::fromLatin1(reaction)), reaction);

        // The unit's own answer with no offer pending is stale: the collision line, and the
        // connection stays up.
        rtcFrom(m_unitId, "sdp", answer);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_logs->count(LogLevel::debug, QStringLiteral("Ignoring ANSWER - collision")), 1, 10000);
        QVERIFY(!m_logs->contains(QStringLiteral("Setting remote description")));
        QVERIFY(connected());
    }

    // A UI loop blocked for a second (a slow screen, a dialog being built) while a second of picture
    // and sound decodes: one frame, the latest, waits for it, and one report counts all the sound,
    // instead of a queue of copies of every picture.
    void aBusyUiLoopGetsOnlyTheLatestFrame()
    {
        startUnit(QStringLiteral("b13"));
        startStation(QStringLiteral("a13"));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        control("video", true);
        control("audio", true);
        QTRY_VERIFY_WITH_TIMEOUT(stampOf(m_peer->remote.lastFrame()).has_value(), kConnectMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->connection->remoteAudioBufferCount() >= 20, kConnectMs);
        // Whatever the loop owes from before is delivered first.
        QCoreApplication::sendPostedEvents(m_peer->connection.get(), QEvent::MetaCall);
        const int frames = m_peer->remote.frameCount();
        const int sound = m_peer->connection->remoteAudioBufferCount();

        QThread::msleep(1000);
        QCoreApplication::sendPostedEvents(m_peer->connection.get(), QEvent::MetaCall);
        QCOMPARE(m_peer->remote.frameCount() - frames, 1);
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - stampOf(m_peer->remote.lastFrame()).value_or(0);
        QVERIFY2(age < 500, qPrintable(QString::number(age)));
        // Opus comes in 20 ms buffers: about 50 decoded in that second, all counted.
        QVERIFY2(m_peer->connection->remoteAudioBufferCount() - sound >= 25,
            qPrintable(QString::number(m_peer->connection->remoteAudioBufferCount() - sound)));
    }

    // The quiet room: a unit with its tone at 0 still sends sound, digital silence. A frozen capture:
    // the unit holds its media back while it stays connected, and nothing reaches the station until
    // it resumes.
    void quietSoundArrivesAndHeldMediaDoesNot()
    {
        startUnit(QStringLiteral("b10"), { QStringLiteral("--tone-volume"), QStringLiteral("0") });
        startStation(QStringLiteral("a10"));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        control("audio", true);
        QVERIFY(m_unit->waitFor([](const Event& event) {
            return event.value("event", "") == "applied" && event.at("media").value("audio", false);
        }));
        const int enabled = m_peer->connection->remoteAudioBufferCount();
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->connection->remoteAudioBufferCount() >= enabled + 50, kConnectMs);
        QCOMPARE(m_peer->connection->remoteAudioPeak(), 0.0);

        m_unit->send({ { "holdMedia", true } });
        QVERIFY(m_unit->waitForEvent("mediaHeld"));
        // What was under way when the unit held back drains first.
        QTest::qWait(1000);
        const int held = m_peer->connection->remoteAudioBufferCount();
        const int frames = m_peer->remote.frameCount();
        QTest::qWait(3000);
        QCOMPARE(m_peer->connection->remoteAudioBufferCount(), held);
        QCOMPARE(m_peer->remote.frameCount(), frames);
        QVERIFY(connected());

        m_unit->send({ { "holdMedia", false } });
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->connection->remoteAudioBufferCount() >= held + 50, kConnectMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->remote.frameCount() >= frames + 30, kConnectMs);
    }

    // The camera switched on and off three hundred times while the unit streams: sound and pictures keep
    // coming, and the last picture, camera off, is black and carries no stamp. (Switching the test
    // source's pattern under its streaming thread once ended the unit's whole stream now and then.)
    void cameraSwitchedOftenKeepsTheStreamUp()
    {
        startUnit(QStringLiteral("b12"));
        startStation(QStringLiteral("a12"));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        control("audio", true);
        constexpr int kSwitches = 300;
        for (int i = 0; i < kSwitches; ++i) {
            control("video", i % 2 == 0);
            QTest::qWait(5);
        }
        const auto videoSwitches = [this] {
            return std::count_if(m_unit->events().begin(), m_unit->events().end(), [](const Event& event) {
                return event.value("event", "") == "applied" && event.value("subtype", "") == "video";
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(videoSwitches(), kSwitches, kConnectMs);
        const int sound = m_peer->connection->remoteAudioBufferCount();
        const int frames = m_peer->remote.frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_peer->connection->remoteAudioBufferCount() >= sound + 100 && m_peer->remote.frameCount() >= frames + 60,
            kConnectMs);
        QVideoFrame last = m_peer->remote.lastFrame();
        QVERIFY(!stampOf(last));
        // The centre of the picture (the test source's ball moves through it): its luma, or its red
        // byte for a packed picture.
        QVERIFY(last.map(QVideoFrame::ReadOnly));
        const bool planar = last.pixelFormat() == QVideoFrameFormat::Format_YUV420P;
        const int x = last.width() / 2 * (planar ? 1 : 4);
        const int centre = last.bits(0)[last.height() / 2 * last.bytesPerLine(0) + x];
        last.unmap();
        QVERIFY2(centre < 40, qPrintable(QString::number(centre)));
    }

    // A station without a working camera: switching its picture on is logged as an error and the
    // unit keeps getting the black stand-in instead of a frozen picture.
    void aCameraThatDoesNotStartKeepsTheBlackPicture()
    {
        qputenv("WIMSY_VIDEO_SOURCE", "v4l2src device=/dev/wimsy-no-such-camera");
        const auto restore = qScopeGuard([] { TestMedia::use(); });
        startUnit(QStringLiteral("b13"));
        startStation(QStringLiteral("a13"));
        QTRY_VERIFY_WITH_TIMEOUT(connected() && talkbackFramesSince(0) > 0, kConnectMs);
        m_peer->connection->setSendingVideoEnabled(true);
        const int frames = talkbackFramesSince(0);
        QTRY_VERIFY_WITH_TIMEOUT(talkbackFramesSince(0) >= frames + 10, kConnectMs);
        QCOMPARE(m_unit->count([](const Event& event) { return event.value("event", "") == "talkbackPicture"; }), 0);
        QVERIFY2(m_logs->messages(LogLevel::error).contains(QStringLiteral("Unable to start the video capture")),
            qPrintable(m_logs->messages(LogLevel::error).join('\n')));
    }

    // A unit that ends the peer connection itself: the station hears its rtc bye, and the unit's
    // side is gone, its media with it.
    void rtcByeEndsTheUnitsSide()
    {
        startUnit(QStringLiteral("b11"));
        startStation(QStringLiteral("a11"));
        QTRY_VERIFY_WITH_TIMEOUT(connected() && m_peer->connection->remoteAudioBufferCount() > 0, kConnectMs);
        m_unit->send({ { "rtcBye", "a11" } });
        QTRY_VERIFY_WITH_TIMEOUT(m_journal.contains(QStringLiteral("b11 bye")), 10000);
        QVERIFY(m_unit->waitFor([](const Event& event) {
            return event.value("event", "") == "peerClosed" && event.value("station", "") == "a11";
        }));
        QTest::qWait(1000);
        const int heard = m_peer->connection->remoteAudioBufferCount();
        QTest::qWait(2000);
        QCOMPARE(m_peer->connection->remoteAudioBufferCount(), heard);
    }

    void unitOfferingOnlyH264IsWatchedInH264()
    {
        startUnit(QStringLiteral("b6"), { QStringLiteral("--video-codec"), QStringLiteral("H264") });
        startStation(QStringLiteral("a6"));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        control("video", true);
        QTRY_VERIFY2_WITH_TIMEOUT(stampOf(m_peer->remote.lastFrame()).has_value(),
            qPrintable(QStringLiteral("%1 frames").arg(m_peer->remote.frameCount())), kConnectMs);
        QCOMPARE(m_peer->remote.lastFrameSize(), QSize(640, 360));
        // The station answered in H264 and its own picture reaches the unit in it.
        const auto answered = m_unit->count([](const Event& event) {
            return event.value("event", "") == "received" && event.value("subtype", "") == "sdp"
                && event.at("data").is_object()
                && event.at("data").value("description", "").find("H264/90000") != std::string::npos;
        });
        QVERIFY(answered > 0);
        m_peer->connection->setSendingVideoEnabled(true);
        const int seen = talkbackFramesSince(0);
        QVERIFY(m_unit->waitFor(
            [&](const Event& event) {
                return event.value("event", "") == "talkback" && event.value("videoFrames", 0) >= seen + 30;
            },
            kConnectMs));
        const QStringList errors = m_logs->messages(LogLevel::error);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n').left(2000)));
    }

    // A unit that vanishes without a word (its network gone) must not look connected for ever: ICE
    // fails, the reconnecter rebuilds the engine connection, and the unit back on the network is
    // watched again. libnice takes about 50 s to give up on a silent path.
    void rebuildsAfterIceFailsAndFindsTheUnitAgain()
    {
        startUnit(QStringLiteral("b7"));
        auto timer = std::make_unique<ManualWatchdogTimer>();
        ManualWatchdogTimer* watchdog = timer.get();
        startStation(QStringLiteral("a7"), std::move(timer));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        control("video", true);
        QTRY_VERIFY_WITH_TIMEOUT(stampOf(m_peer->remote.lastFrame()).has_value(), kConnectMs);

        m_unit->send({ { "drop", true } });
        QVERIFY(m_unit->waitForExit());
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->connection->iceConnectionState(), IceConnectionState::failed, 90000);
        QVERIFY(m_peer->connection->connectionState() != PeerConnectionState::connected);
        QVERIFY(watchdog->isPending());

        startUnit(QStringLiteral("b7"));
        m_logs->clear();
        QVERIFY(watchdog->fire());
        QVERIFY(m_logs->contains(QStringLiteral("ICE failed, rebuilding the engine connection")));
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        control("video", true);
        const int frames = m_peer->remote.frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_peer->remote.frameCount() > frames + 30 && stampOf(m_peer->remote.lastFrame()), kConnectMs);
    }

    // The subject session drops its connection and makes a new one to the same unit (the parent
    // chose the camera again): the unit takes the new session whichever side offers.
    void aNewConnectionToTheSameUnitIsWatched_data() { PolitenessRows::add(8, 9); }
    void aNewConnectionToTheSameUnitIsWatched()
    {
        QFETCH(QString, stationId);
        QFETCH(QString, unitId);
        startUnit(unitId);
        startStation(stationId);
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        control("video", true);
        QTRY_VERIFY_WITH_TIMEOUT(stampOf(m_peer->remote.lastFrame()).has_value(), kConnectMs);

        m_peer->connection->stop();
        m_peer->connection
            = PeerConnection::make(m_peer->messenger, {}, stationId, unitId, &m_peer->local, &m_peer->remote);
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->connection->connectionState() == PeerConnectionState::connected, kConnectMs);
        QVERIFY(m_unit->waitForEvent("peerRebuilt"));
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->remote.frameCount() >= 30 && stampOf(m_peer->remote.lastFrame()), kConnectMs);
    }

    void reconnecterRenegotiatesWhileTheUnitsIceIsBlocked_data()
    {
        QTest::addColumn<QString>("stationId");
        QTest::addColumn<QString>("unitId");
        QTest::addColumn<QString>("request");
        QTest::newRow("station polite") << "a4"
                                        << "b4"
                                        << "sdp empty";
        QTest::newRow("station impolite") << "b5"
                                          << "a5"
                                          << "sdp OFFER";
    }
    void reconnecterRenegotiatesWhileTheUnitsIceIsBlocked()
    {
        QFETCH(QString, stationId);
        QFETCH(QString, unitId);
        QFETCH(QString, request);
        startUnit(unitId);
        m_unit->send({ { "blockIce", true } });
        QVERIFY(m_unit->waitForEvent("iceBlocked"));
        auto timer = std::make_unique<ManualWatchdogTimer>();
        ManualWatchdogTimer* watchdog = timer.get();
        startStation(stationId, std::move(timer));
        QTRY_VERIFY_WITH_TIMEOUT(m_peer->connection->isPrepared() && unitReceived().contains(request), kConnectMs);
        QTRY_VERIFY_WITH_TIMEOUT(unitSent().contains(QStringLiteral("sdp ANSWER"))
                || m_journal.contains(unitId + QStringLiteral(" sdp OFFER")),
            kConnectMs);
        QVERIFY(watchdog->isPending());
        QCOMPARE(watchdog->lastInterval, std::chrono::milliseconds(5000));

        // Each expiry while the unit lets no path through asks the unit again.
        for (int expiry = 1; expiry <= 2; ++expiry) {
            const int asked = unitReceived().count(request);
            QVERIFY(watchdog->fire());
            QTRY_COMPARE_WITH_TIMEOUT(unitReceived().count(request), asked + 1, kConnectMs);
            QVERIFY(watchdog->isPending());
        }
        QVERIFY(m_peer->connection->connectionState() != PeerConnectionState::connected);

        m_unit->send({ { "blockIce", false } });
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kConnectMs);
        // Connected: the watchdog is idle, or its next expiry ends the cycle without asking.
        const int asked = unitReceived().count(request);
        if (watchdog->isPending())
            QVERIFY(watchdog->fire());
        QVERIFY(!watchdog->isPending());
        QTest::qWait(1000);
        QCOMPARE(unitReceived().count(request), asked);
    }
};

QTEST_GUILESS_MAIN(CameraUnitPeerTest)
#include "CameraUnitPeerTest.moc"
