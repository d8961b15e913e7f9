/*
 * Runs two PeerConnections against a local mosquitto broker, each on its own MQTT client and
 * Messenger, and checks which side offers and which answers, how collisions are handled, that
 * media flows, what stop does, and renegotiation driven by the watchdog. Each side comes from
 * makeSide. Its subscription records every rtc message in m_journal as "<receiver> < <subtype>[
 * TYPE|empty]" and then passes it to that side's PeerConnection. The assertions read the order of
 * this journal and the lines captured by LogCapture. init and cleanup reset the ServiceRegistry
 * and drop both sides, so each test starts with no sides or connections.
 */
#include "LogCapture.h"
#include "ManualWatchdogTimer.h"
#include "MosquittoProcess.h"
#include "PolitenessRows.h"
#include "StationPeer.h"
#include "TestMedia.h"

#include "core/ServiceRegistry.h"
#include "media/PeerConnection.h"
#include "media/PeerConnectionReconnecter.h"
#include "media/VideoRenderer.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/RtcMessage.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Upper bound, in milliseconds, for every QTRY wait on negotiation, ICE, frames or journal entries
// in this file.
constexpr int kConnectMs = 30000;

// One device of the test: its own broker connection, Messenger and PeerConnection. Every rtc
// message it receives is journalled, then handed on as the subject session would, unless candidates
// are being withheld to keep ICE from succeeding.
struct Side : StationPeer {
    // Candidates held back, as a broker that delivers them late; handed on by deliverWithheld.
    bool withholdCandidates = false;
    // Held as shared_ptrs so the messages outlive the subscription callback that received them,
    // until deliverWithheld hands them on.
    QList<std::shared_ptr<const RtcMessage>> withheld;
    // The SDP texts of the descriptions received.
    QStringList descriptions;

    // The flag is cleared first, so candidates that arrive later go straight to the connection.
    // std::exchange empties the list before the loop, so the loop walks a detached copy.
    void deliverWithheld()
    {
        withholdCandidates = false;
        for (const auto& message : std::exchange(withheld, {}))
            connection->messageReceived(*message);
    }
};
// An offer as another engine writes it: VP8 at payload type 100 and Opus at 109, where the station's
// own numbers are 96 and 111.
QString foreignOffer()
{
    // Builds a separate webrtcbin with max-bundle and live VP8 and Opus sources payloaded at 100
    // and 109, then asks it for an offer. Returns an empty QString if the pipeline fails to parse
    // or no offer comes back.
    GError* error = nullptr;
    GstElement* pipeline
        = gst_parse_launch("webrtcbin name=offerer bundle-policy=max-bundle "
                           "videotestsrc is-live=true ! vp8enc deadline=1 ! rtpvp8pay pt=100 "
                           "! application/x-rtp,media=video,encoding-name=VP8,payload=100,clock-rate=90000 ! offerer. "
                           "audiotestsrc is-live=true ! opusenc ! rtpopuspay pt=109 "
                           "! application/x-rtp,media=audio,encoding-name=OPUS,payload=109,clock-rate=48000 ! offerer.",
            &error);
    if (!pipeline) {
        g_clear_error(&error);
        return {};
    }
    // gst_promise_wait below blocks this thread until webrtcbin replies to create-offer.
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstElement* offerer = gst_bin_get_by_name(GST_BIN(pipeline), "offerer");
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(offerer, "create-offer", nullptr, promise);
    QString text;
    // Only a REPLIED promise has a reply structure. Any other result leaves text empty.
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        GstWebRTCSessionDescription* offer = nullptr;
        gst_structure_get(
            gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        if (offer) {
            // gst_sdp_message_as_text returns an allocated string, so it is copied into the
            // QString and then released with g_free.
            gchar* sdp = gst_sdp_message_as_text(offer->sdp);
            text = QString::fromUtf8(sdp);
            g_free(sdp);
            gst_webrtc_session_description_free(offer);
        }
    }
    // Drops the promise and the reference that gst_bin_get_by_name returned, then stops the
    // pipeline before its last unref.
    gst_promise_unref(promise);
    gst_object_unref(offerer);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return text;
}

// The m-section of a session description for one media kind.
QString mediaSection(const QString& sdp, const QString& media)
{
    // Splitting on "\r\nm=" removes the "m=" prefix, so a section such as "m=video 9
    // UDP/TLS/RTP/SAVPF 100" becomes "video 9 UDP/TLS/RTP/SAVPF 100". The session part begins with
    // "v=" and never matches. The trailing space in the test keeps "video" from matching a longer
    // word. The first matching section is returned; an empty string means none matched.
    const QStringList sections = sdp.split(QStringLiteral("\r\nm="));
    for (const QString& section : sections) {
        if (section.startsWith(media + QLatin1Char(' ')))
            return section;
    }
    return {};
}
} // namespace

class PeerConnectionTest : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase and stopped in cleanupTestCase, so every test shares it.
    MosquittoProcess m_broker;
    // Recreated in init, so each test sees only the log lines it produced.
    std::unique_ptr<LogCapture> m_logs;
    std::unique_ptr<Side> m_station;
    std::unique_ptr<Side> m_unit;
    // "<receiver> < <subtype>[ <TYPE>|empty]" in the order the messages arrived.
    QStringList m_journal;

    // The callback holds a raw pointer to the Side and is tied to side->subscriber. It therefore
    // stays valid only while the Side that m_station or m_unit owns is alive.
    std::unique_ptr<Side> makeSide(const QString& id)
    {
        auto side = std::make_unique<Side>();
        side->id = id;
        side->provider = std::make_shared<MqttProviderImpl>();
        side->messenger = Messenger::make(m_broker.settingsFor(id, QStringLiteral("g1")), side->provider);
        Side* raw = side.get();
        side->messenger->subscribe(
            CoreMessageType::rtc, &side->subscriber, [this, raw](const std::shared_ptr<const BaseMessage>& message) {
                // Messages that are not RtcMessages are neither recorded nor passed on.
                const auto rtc = std::dynamic_pointer_cast<const RtcMessage>(message);
                if (!rtc)
                    return;
                QString entry = raw->id + QStringLiteral(" < ") + rtc->subtypeName();
                // An SDP entry gains its JSON "type", for example " OFFER". When there is no data
                // it gains " empty", which is the polite side asking for an offer.
                if (rtc->subtype == RtcMessageSubtype::sdp) {
                    const auto object = rtc->json();
                    entry += object ? QLatin1Char(' ') + QString::fromStdString((*object)["type"].get<std::string>())
                                    : QStringLiteral(" empty");
                    if (object && object->contains("description"))
                        raw->descriptions.append(QString::fromStdString((*object)["description"].get<std::string>()));
                }
                // The entry is recorded before any withholding, so withheld candidates still
                // appear in the journal.
                m_journal.append(entry);
                // Only addIce messages are held back. SDP still passes, so negotiation completes
                // but ICE has no candidates.
                if (raw->withholdCandidates && rtc->subtype == RtcMessageSubtype::addIce) {
                    raw->withheld.append(rtc);
                    return;
                }
                // The PeerConnection is created after the subscription, so anything that arrives
                // before it exists is recorded and then dropped.
                if (raw->connection)
                    raw->connection->messageReceived(*rtc);
            });
        return side;
    }

    // A broker client torn down while it is still connecting aborts the process, so every test
    // waits for its sides to be subscribed.
    static bool subscribed(const Side& side)
    {
        // Waits up to 10 s for the topic "wimsy3/g1/rtc/<id>" to be subscribed. Returns false on
        // timeout.
        return QTest::qWaitFor(
            [&] { return side.provider->subscribedTopics().contains(QStringLiteral("wimsy3/g1/rtc/") + side.id); },
            10000);
    }
    // Short-circuits: if the station is not subscribed, the unit is not waited for.
    bool bothSubscribed() { return subscribed(*m_station) && subscribed(*m_unit); }

    // Both sides are subscribed before either PeerConnection exists, so neither misses the other's
    // first message. The timers are optional and ownership moves into the connections. A failed
    // QVERIFY here returns only from connectPair, so callers check QTest::currentTestFailed.
    void connectPair(const QString& stationId, const QString& unitId, bool withholdCandidates = false,
        std::unique_ptr<WatchdogTimer> stationTimer = nullptr, std::unique_ptr<WatchdogTimer> unitTimer = nullptr)
    {
        m_station = makeSide(stationId);
        m_unit = makeSide(unitId);
        m_station->withholdCandidates = withholdCandidates;
        m_unit->withholdCandidates = withholdCandidates;
        QVERIFY(bothSubscribed());
        m_unit->connection = PeerConnection::make(
            m_unit->messenger, {}, unitId, stationId, &m_unit->local, &m_unit->remote, std::move(unitTimer));
        // The unit sends its picture and sound as soon as its tracks exist.
        connect(m_unit->connection.get(), &PeerConnection::preparationFinished, this, [this] {
            m_unit->connection->setSendingAudioEnabled(true);
            m_unit->connection->setSendingVideoEnabled(true);
        });
        m_station->connection = PeerConnection::make(m_station->messenger, {}, stationId, unitId, &m_station->local,
            &m_station->remote, std::move(stationTimer));
    }

    // Only the connected state counts. The states on the way there do not.
    static bool isEstablished(const PeerConnection& connection)
    {
        return connection.connectionState() == PeerConnectionState::connected;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Registered so these enum types can travel through queued signal connections and
        // QSignalSpy.
        qRegisterMetaType<PeerConnectionState>();
        qRegisterMetaType<IceConnectionState>();
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        // Set before any Messenger is made, so broker clients can find the test broker's CA file.
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        TestMedia::use();
    }
    void init()
    {
        // Reset at the start and at the end of each test, so no registered service carries over
        // between tests.
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        m_journal.clear();
    }
    void cleanup()
    {
        // Both sides are destroyed before the registry is reset.
        m_station.reset();
        m_unit.reset();
        ServiceRegistry::instance().reset();
    }
    void cleanupTestCase() { m_broker.stop(); }

    // The rows come from PolitenessRows and supply the stationId and unitId columns fetched below.
    void negotiatesAndCarriesMedia_data() { PolitenessRows::add(1, 2); }
    void negotiatesAndCarriesMedia()
    {
        QFETCH(QString, stationId);
        QFETCH(QString, unitId);
        connectPair(stationId, unitId);
        // The side with the smaller id is polite. For example, with station "a" and unit "b" the
        // station is polite and the unit offers.
        const bool stationPolite = stationId < unitId;
        QCOMPARE(m_station->connection->isPolite(), stationPolite);
        QCOMPARE(m_unit->connection->isPolite(), !stationPolite);
        QTRY_VERIFY_WITH_TIMEOUT(
            isEstablished(*m_station->connection) && isEstablished(*m_unit->connection), kConnectMs);

        // The polite side only ever asks with an empty SDP and answers; the impolite side offers.
        const QString polite = stationPolite ? stationId : unitId;
        const QString impolite = stationPolite ? unitId : stationId;
        // The "^" anchor matches on the receiver, so these lists hold the SDP messages each side
        // received.
        const QStringList toImpolite = m_journal.filter(QRegularExpression("^" + impolite + " < sdp"));
        const QStringList toPolite = m_journal.filter(QRegularExpression("^" + polite + " < sdp"));
        QVERIFY(!toImpolite.isEmpty() && !toPolite.isEmpty());
        // The polite side sent at least one empty SDP, which asks the other side to offer.
        QVERIFY(toImpolite.contains(impolite + " < sdp empty"));
        QVERIFY(!toImpolite.filter(" ANSWER").isEmpty());
        QVERIFY(toImpolite.filter(" OFFER").isEmpty());
        QVERIFY(toPolite.filter(" empty").isEmpty() && toPolite.filter(" ANSWER").isEmpty());
        // The first SDP the polite side receives must be the offer.
        QCOMPARE(toPolite.first(), polite + " < sdp OFFER");
        // An answer only ever follows an offer.
        QVERIFY(m_journal.indexOf(polite + " < sdp OFFER") < m_journal.indexOf(impolite + " < sdp ANSWER"));
        QVERIFY(!m_journal.filter(stationId + " < addIce").isEmpty());
        QVERIFY(!m_journal.filter(unitId + " < addIce").isEmpty());
        // Shows that candidates were actually handed to the connection and not only published.
        QVERIFY(m_logs->contains(QStringLiteral("Adding candidate candidate:")));

        // The unit's picture and sound reach the station.
        QTRY_VERIFY_WITH_TIMEOUT(m_station->remote.frameCount() >= 30, kConnectMs);
        // Checked only after 30 frames have arrived, so the size comes from a running stream.
        QCOMPARE(m_station->remote.lastFrameSize(), QSize(640, 360));
        QTRY_VERIFY_WITH_TIMEOUT(m_station->connection->remoteAudioBufferCount() >= 20, kConnectMs);

        // Talk-back: the station's microphone is silent at the unit until the session enables it.
        double loudest = 0;
        // The connection handle is kept so the peak tracker can be removed once 50 more buffers
        // have been measured.
        const auto muted = connect(m_unit->connection.get(), &PeerConnection::remoteAudioBufferReceived, this,
            [&loudest](double peak) { loudest = std::max(loudest, peak); });
        const int heard = m_unit->connection->remoteAudioBufferCount();
        QTRY_VERIFY_WITH_TIMEOUT(m_unit->connection->remoteAudioBufferCount() >= heard + 50, kConnectMs);
        disconnect(muted);
        // A peak below 0.01 counts as silence. On failure the peak actually measured is printed.
        QVERIFY2(loudest < 0.01, qPrintable(QString::number(loudest)));
        m_station->connection->setSendingAudioEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_unit->connection->remoteAudioPeak() > 0.1, kConnectMs);

        // Own picture: black frames reach the unit while the camera is off and released (no preview);
        // enabled, the camera runs and its picture goes out without renegotiating.
        QTRY_VERIFY_WITH_TIMEOUT(m_unit->remote.frameCount() >= 10, kConnectMs);
        // The station renders no preview while its camera is off.
        QCOMPARE(m_station->local.frameCount(), 0);
        // Offers are counted across the whole journal, so any renegotiation caused by enabling
        // video would raise the count.
        const int offersBefore = m_journal.filter(" < sdp OFFER").size();
        m_station->connection->setSendingVideoEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_station->local.frameCount() >= 10, kConnectMs);
        const int unitFrames = m_unit->remote.frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(m_unit->remote.frameCount() >= unitFrames + 10, kConnectMs);
        QCOMPARE(m_journal.filter(" < sdp OFFER").size(), offersBefore);
        m_station->connection->setSendingVideoEnabled(false);
        // After the camera is switched off, the unit must receive 30 more frames, from +10 to +40,
        // while the station's preview gains at most 2. The black frames keep flowing without the
        // camera.
        const int previewFrames = m_station->local.frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(m_unit->remote.frameCount() >= unitFrames + 40, kConnectMs);
        QVERIFY(m_station->local.frameCount() <= previewFrames + 2);
        // Any error-level log line fails the test. The joined text is cut to 2000 characters.
        const QStringList errors = m_logs->messages(LogLevel::error);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n').left(2000)));
    }

    void rtcFromAnotherDeviceIsIgnored_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("handled");
        // b3 is the station's configured peer, while c3 is not the peer.
        QTest::newRow("the peer") << "b3" << true;
        QTest::newRow("a third device") << "c3" << false;
    }
    void rtcFromAnotherDeviceIsIgnored()
    {
        QFETCH(QString, sender);
        QFETCH(bool, handled);
        // Only the station has a connection here. The messages below are passed to it directly
        // rather than through the broker.
        m_station = makeSide(QStringLiteral("a3"));
        QVERIFY(subscribed(*m_station));
        m_station->connection = PeerConnection::make(m_station->messenger, {}, QStringLiteral("a3"),
            QStringLiteral("b3"), &m_station->local, &m_station->remote);
        // The connection must be prepared before the injected messages reach its negotiation
        // logic.
        QTRY_VERIFY_WITH_TIMEOUT(m_station->connection->isPrepared(), kConnectMs);
        // Cleared so the debug list below holds only the lines caused by the two injected
        // messages.
        m_logs->clear();
        const RtcMessage answer(RtcMessageSubtype::sdp,
            nlohmann::ordered_json { { "type", "ANSWER" }, { "description", "v=0\r\n" } }, sender,
            QDateTime::currentDateTime());
        const RtcMessage candidates(RtcMessageSubtype::addIce,
            nlohmann::ordered_json::parse(
                R"([{"sdp":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host","sdpMLineIndex":0},)"
                R"({"sdp":"candidate:2 1 UDP 1 127.0.0.1 5001 typ host","sdpMLineIndex":0}])"),
            sender, QDateTime::currentDateTime());
        m_station->connection->messageReceived(answer);
        m_station->connection->messageReceived(candidates);
        const QStringList debug = m_logs->messages(LogLevel::debug);
        if (handled) {
            // A stale answer (nothing offered) is the collision; both candidates are added in order.
            QCOMPARE(debug,
                (QStringList { "Ignoring ANSWER - collision",
                    "Adding candidate candidate:1 1 UDP 1 127.0.0.1 5000 typ host",
                    "Adding candidate candidate:2 1 UDP 1 127.0.0.1 5001 typ host" }));
        } else {
            // From a third device neither message produces any debug line at all.
            QVERIFY2(debug.isEmpty(), qPrintable(debug.join('\n')));
        }
    }

    void staleAnswerIsIgnoredWithTheCollisionLine()
    {
        // With station "b4" and unit "a4", the station is impolite and sends the offer.
        connectPair(QStringLiteral("b4"), QStringLiteral("a4"));
        QTRY_VERIFY_WITH_TIMEOUT(isEstablished(*m_station->connection), kConnectMs);
        // Waiting for a frame makes sure negotiation has finished before the extra answer arrives.
        QTRY_VERIFY_WITH_TIMEOUT(m_station->remote.frameCount() > 0, kConnectMs);
        m_logs->clear();
        // The impolite station holds no pending offer now: an answer is stale.
        const RtcMessage answer(RtcMessageSubtype::sdp,
            nlohmann::ordered_json { { "type", "ANSWER" }, { "description", "v=0\r\n" } }, QStringLiteral("a4"),
            QDateTime::currentDateTime());
        m_station->connection->messageReceived(answer);
        QCOMPARE(m_logs->count(LogLevel::debug, QStringLiteral("Ignoring ANSWER - collision")), 1);
        // The stale answer must not reach the point of setting a remote description, and the
        // connection stays connected.
        QVERIFY(!m_logs->contains(QStringLiteral("Setting remote description")));
        QVERIFY(isEstablished(*m_station->connection));
    }

    void stopEndsTheWatchdogAndTheNegotiation()
    {
        auto timer = std::make_unique<ManualWatchdogTimer>();
        // A raw pointer is kept to inspect the timer after ownership moves into the station's
        // connection.
        ManualWatchdogTimer* watchdog = timer.get();
        // Candidates held back: negotiated, but ICE stays unestablished and the watchdog pending.
        connectPair(QStringLiteral("b7"), QStringLiteral("a7"), true, std::move(timer),
            std::make_unique<ManualWatchdogTimer>());
        // Stops here if the QVERIFY inside connectPair has already failed.
        if (QTest::currentTestFailed())
            return;
        QSignalSpy stopped(m_station->connection.get(), &PeerConnection::stopped);
        // Once the station has received the answer, the offer round is complete. Because
        // candidates are withheld, ICE cannot connect and the watchdog is still pending.
        QTRY_VERIFY_WITH_TIMEOUT(!m_journal.filter("b7 < sdp ANSWER").isEmpty(), kConnectMs);
        QVERIFY(watchdog->isPending());

        m_station->connection->stop();
        // The stopped signal has been emitted exactly once by the time stop() returns.
        QCOMPARE(stopped.size(), 1);
        QVERIFY(!m_station->connection->isPrepared());
        QVERIFY(!watchdog->isPending());
        QVERIFY(!m_station->local.isShowing() && !m_station->remote.isShowing());
        // Nothing runs any more: an empty SDP from the peer no longer negotiates.
        m_logs->clear();
        // Data given as std::nullopt makes an empty SDP, which is the polite peer's request to
        // offer.
        m_station->connection->messageReceived(
            RtcMessage(RtcMessageSubtype::sdp, std::nullopt, QStringLiteral("a7"), QDateTime::currentDateTime()));
        QVERIFY(m_logs->messages(LogLevel::debug).isEmpty());
    }

    void offerMeetingOwnPendingOfferIsACollision()
    {
        // The unit gets no PeerConnection, so the station's offer is recorded as received by a8
        // but never answered, and it stays pending.
        m_station = makeSide(QStringLiteral("b8"));
        m_unit = makeSide(QStringLiteral("a8"));
        QVERIFY(bothSubscribed());
        m_station->connection = PeerConnection::make(m_station->messenger, {}, QStringLiteral("b8"),
            QStringLiteral("a8"), &m_station->local, &m_station->remote);
        // Its offer is out, and pending, once the unit has received it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_journal.filter("a8 < sdp OFFER").isEmpty(), kConnectMs);
        m_logs->clear();
        // An offer from a8 that arrives while the station's own offer is pending must be rejected
        // as a collision and do nothing else.
        const RtcMessage offer(RtcMessageSubtype::sdp,
            nlohmann::ordered_json { { "type", "OFFER" }, { "description", foreignOffer().toStdString() } },
            QStringLiteral("a8"), QDateTime::currentDateTime());
        m_station->connection->messageReceived(offer);
        QCOMPARE(m_logs->messages(LogLevel::debug), QStringList { "Ignoring OFFER - collision" });
    }

    void politeAnswerTakesTheOffersPayloadTypes()
    {
        // The station "a6" is polite. The unit "b6" has no connection, so the test plays the
        // impolite offerer with foreignOffer.
        m_station = makeSide(QStringLiteral("a6"));
        m_unit = makeSide(QStringLiteral("b6"));
        QVERIFY(bothSubscribed());
        m_station->connection = PeerConnection::make(m_station->messenger, {}, QStringLiteral("a6"),
            QStringLiteral("b6"), &m_station->local, &m_station->remote);
        QTRY_VERIFY_WITH_TIMEOUT(m_station->connection->isPrepared(), kConnectMs);
        const QString offer = foreignOffer();
        // Confirms the offer really uses 100 and not the station's own 96.
        QVERIFY(offer.contains(QStringLiteral("a=rtpmap:100 VP8/90000")));
        const RtcMessage message(RtcMessageSubtype::sdp,
            nlohmann::ordered_json { { "type", "OFFER" }, { "description", offer.toStdString() } },
            QStringLiteral("b6"), QDateTime::currentDateTime());
        m_station->connection->messageReceived(message);
        // The unit side only records the answer, since there is no connection to apply it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_unit->descriptions.isEmpty(), kConnectMs);
        QCOMPARE(m_journal.filter("b6 < sdp ANSWER").size(), 1);
        const QString answer = m_unit->descriptions.first();
        // The checks below are made per m-section, so a codec line in the wrong section cannot
        // satisfy them.
        const QString video = mediaSection(answer, QStringLiteral("video"));
        const QString audio = mediaSection(answer, QStringLiteral("audio"));
        // Sent both ways on the offer's numbers; another number would have made them receive-only.
        QVERIFY2(video.contains(QStringLiteral("a=rtpmap:100 VP8/90000")), qPrintable(video));
        QVERIFY2(video.contains(QStringLiteral("a=sendrecv")), qPrintable(video));
        QVERIFY2(audio.contains(QStringLiteral("a=rtpmap:109 OPUS/48000")), qPrintable(audio));
        QVERIFY2(audio.contains(QStringLiteral("a=sendrecv")), qPrintable(audio));
        // The offer names no transport-wide extension: the answer promises none of its feedback.
        QVERIFY(!offer.contains(QStringLiteral("transport-wide-cc")));
        // The answer must not include transport-wide congestion control feedback, because the
        // offer did not name that extension.
        QVERIFY2(!answer.contains(QStringLiteral("transport-cc")), qPrintable(answer));
    }

    void reconnecterRenegotiatesWhileIceIsBlocked()
    {
        auto timer = std::make_unique<ManualWatchdogTimer>();
        // A raw pointer is kept to fire and inspect the station's timer after its ownership moves.
        ManualWatchdogTimer* watchdog = timer.get();
        // The unit's own watchdog stays still, so that every offer counted here is the station's.
        connectPair(QStringLiteral("b5"), QStringLiteral("a5"), true, std::move(timer),
            std::make_unique<ManualWatchdogTimer>());
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_station->connection->isPrepared() && m_unit->connection->isPrepared(), kConnectMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_journal.filter("a5 < sdp OFFER").isEmpty(), kConnectMs);
        QVERIFY(watchdog->isPending());
        // The station arms its watchdog with a 5000 ms interval.
        QCOMPARE(watchdog->lastInterval, std::chrono::milliseconds(5000));

        // Every expiry while ICE cannot succeed publishes the offer again. (The engine's own
        // negotiation-needed may add one more once an answer has come back: seen in full runs.)
        for (int expiry = 1; expiry <= 2; ++expiry) {
            // The journal is read before each firing, so the wait below needs a new offer that the
            // expiry caused.
            const int offers = m_journal.filter("a5 < sdp OFFER").size();
            QVERIFY(watchdog->fire());
            QTRY_VERIFY_WITH_TIMEOUT(m_journal.filter("a5 < sdp OFFER").size() > offers, kConnectMs);
            // While ICE is still blocked, each expiry re-arms the watchdog.
            QVERIFY(watchdog->isPending());
        }

        // Both sides stop withholding and pass on their held candidates, so ICE can now succeed
        // after the next expiry.
        m_station->deliverWithheld();
        m_unit->deliverWithheld();
        QVERIFY(watchdog->fire());
        QTRY_VERIFY_WITH_TIMEOUT(isEstablished(*m_station->connection), kConnectMs);
        // Established: the watchdog is idle, or its next expiry ends the cycle without an offer.
        const int offers = m_journal.filter("a5 < sdp OFFER").size();
        // Any remaining firing must end the cycle, leaving the watchdog idle.
        if (watchdog->isPending())
            QVERIFY(watchdog->fire());
        QVERIFY(!watchdog->isPending());
        // Processes pending events, so an offer published by that last firing would show up in the
        // journal.
        QTest::qWait(0);
        QCOMPARE(m_journal.filter("a5 < sdp OFFER").size(), offers);
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(PeerConnectionTest)
#include "PeerConnectionTest.moc"
