/*
 * Starts the camera unit as a child process and connects it to a station that the test builds
 * itself: a webrtcbin receiver in this process, signalling through its own Messenger on the same
 * broker. After the unit reports ready, the test subscribes and builds the receiver with
 * receive-only transceivers whose caps name the extension. Then it either asks for an offer with
 * an empty SDP or makes its own offer, depending on which id sorts first. onRtc applies the unit's
 * descriptions and candidates, and describe creates and sends the test's offer or answer. Local
 * candidates are published through a queued call. The test ends when the unit's SDP names the
 * extension in both m-lines and the unit reports feedback.
 */
#include "CameraUnitProcess.h"
#include "MosquittoProcess.h"

#include "media/WebRtcBin.h"
#include "messaging/Messenger.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/RtcMessage.h"
#include "messaging/model/IceCandidate.h"
#include "messaging/model/SessionDescriptionMessage.h"
#include "core/ServiceRegistry.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

namespace {
constexpr int kConnectMs = 30000;
const QString kGroup = QStringLiteral("g1");
// This URI must appear exactly in the transceiver caps and in the unit's extmap lines.
const QString kTransportWideCc
    = QStringLiteral("http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01");

using Event = CameraUnitProcess::Event;
} // namespace

// The unit's bandwidth feedback against a peer that gives it: a bare webrtcbin receiver in the test
// process, signalling with the unit over mosquitto as a station does. The extension negotiated,
// webrtcbin's RTP session sends transport-wide feedback for what it receives, and the unit counts it.
class UnitTransportFeedbackTest : public QObject {
    Q_OBJECT
private:
    MosquittoProcess m_broker;
    QString m_peerId;
    QString m_unitId;
    std::shared_ptr<MqttProviderImpl> m_provider;
    std::shared_ptr<Messenger> m_messenger;
    QObject m_subscriber;
    std::unique_ptr<CameraUnitProcess> m_unit;
    // The pipeline owns m_webrtc, so cleanup releases only the pipeline.
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    // The session descriptions the unit sent.
    QStringList m_unitDescriptions;

    // Builds the envelope the way a station would: the sender is m_peerId, with the current time,
    // type "rtc" and the subtype's wire name. It is published to "wimsy3/g1/rtc/<unitId>". A
    // nullopt data text sends an empty SDP.
    void send(RtcMessageSubtype subtype, const std::optional<QString>& dataText)
    {
        const Message envelope { m_peerId, QDateTime::currentMSecsSinceEpoch(), QStringLiteral("rtc"),
            wireName(subtype) };
        m_provider->publish(QStringLiteral("wimsy3/%1/rtc/%2").arg(kGroup, m_unitId), envelope, dataText);
    }
    void sendDescription(const GstWebRTCSessionDescription* description)
    {
        send(RtcMessageSubtype::sdp, WebRtcBin::toMessage(description).toJson());
    }
    GstPromise* promise(WebRtcBin::Reply then)
    {
        return WebRtcBin::promise(
            this, [] { return true; }, std::move(then));
    }

    void onRtc(const RtcMessage& message)
    {
        // Ignores messages from any sender other than the unit, and any message with no data.
        if (message.sender != m_unitId || !message.data)
            return;
        if (message.subtype == RtcMessageSubtype::addIce) {
            // Each addIce message carries a list of candidates, and each one is handed to
            // webrtcbin with its m-line index.
            for (const IceCandidate& candidate : IceCandidate::listFromMap(*message.data))
                g_signal_emit_by_name(
                    m_webrtc, "add-ice-candidate", guint(candidate.sdpMLineIndex), candidate.sdp.toUtf8().constData());
            return;
        }
        if (message.subtype != RtcMessageSubtype::sdp || !message.data->is_object())
            return;
        const SessionDescriptionMessage received = SessionDescriptionMessage::fromMap(*message.data);
        const QString text = received.description.value_or(QString());
        m_unitDescriptions.append(text);
        GstSDPMessage* sdp = nullptr;
        // gst_webrtc_session_description_new takes ownership of the parsed SDP, so freeing the
        // description below also frees the SDP.
        gst_sdp_message_new_from_text(text.toUtf8().constData(), &sdp);
        // The type is compared without regard to case, so "OFFER" and "offer" are treated alike.
        const bool isOffer = received.type.compare(QLatin1String("offer"), Qt::CaseInsensitive) == 0;
        GstWebRTCSessionDescription* description
            = gst_webrtc_session_description_new(isOffer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
        g_signal_emit_by_name(
            m_webrtc, "set-remote-description", description, promise([this, isOffer](const GstStructure*) {
                if (isOffer)
                    describe("answer");
            }));
        gst_webrtc_session_description_free(description);
    }
    // Creates the local "offer" or "answer", sets it and sends it to the unit.
    void describe(const char* type)
    {
        // The type string selects the signal, either "create-offer" or "create-answer", and is
        // also the field name of the reply structure read below.
        g_signal_emit_by_name(m_webrtc, QByteArray("create-").append(type).constData(), nullptr,
            promise([this, type](const GstStructure* reply) {
                GstWebRTCSessionDescription* description = nullptr;
                if (reply)
                    gst_structure_get(reply, type, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
                QVERIFY(description);
                // The local description is set without a promise and then sent right away.
                g_signal_emit_by_name(m_webrtc, "set-local-description", description, nullptr);
                sendDescription(description);
                gst_webrtc_session_description_free(description);
            }));
    }

    // Receives the unit's picture and sound with transport-wide feedback under this extension id:
    // webrtcbin answers only the extensions its transceivers name.
    void addReceivers(int extensionId)
    {
        // The payload numbers 96 and 111 are the unit's own. Each caps gains a field
        // "extmap-<id>", for example "extmap-3" in the row where the unit answers, and its value
        // is the extension URI.
        for (const char* caps : { "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000",
                 "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000" }) {
            GstCaps* wanted = gst_caps_from_string(caps);
            gst_caps_set_simple(wanted, QByteArray("extmap-" + QByteArray::number(extensionId)).constData(),
                G_TYPE_STRING, kTransportWideCc.toUtf8().constData(), nullptr);
            GstWebRTCRTPTransceiver* transceiver = nullptr;
            g_signal_emit_by_name(
                m_webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, wanted, &transceiver);
            gst_caps_unref(wanted);
            // The reference that add-transceiver returns is released here.
            if (transceiver)
                gst_object_unref(transceiver);
        }
    }

    // The candidate is wrapped as a one-element JSON list, matching how the unit's addIce data is
    // parsed in onRtc. The publish is queued to the test object's thread rather than done in the
    // signal handler.
    static void handleIceCandidate(GstElement*, unsigned mLineIndex, char* candidate, void* context)
    {
        auto* self = static_cast<UnitTransportFeedbackTest*>(context);
        IceCandidate record;
        record.sdp = QString::fromUtf8(candidate);
        record.sdpMLineIndex = int(mLineIndex);
        const QString list = QStringLiteral("[") + record.toJson() + QStringLiteral("]");
        QMetaObject::invokeMethod(
            self, [self, list] { self->send(RtcMessageSubtype::addIce, list); }, Qt::QueuedConnection);
    }
    // Received RTP goes nowhere: only the RTP session's feedback matters here.
    static void handleIncomingPad(GstElement* webrtc, GstPad* pad, void*)
    {
        // Only source pads carry received media, so sink pads are left alone.
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        // With sync and async off, the fakesink neither waits for the clock nor holds up state
        // changes.
        g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
        gst_bin_add(GST_BIN(GST_ELEMENT_PARENT(webrtc)), sink);
        gst_element_sync_state_with_parent(sink);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fails early, printing the path, if the unit executable has not been built.
        QVERIFY2(
            QFileInfo::exists(CameraUnitProcess::executablePath()), qPrintable(CameraUnitProcess::executablePath()));
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toLocal8Bit());
        gst_init(nullptr, nullptr);
    }
    void cleanup()
    {
        // On failure, prints the events the unit process reported before tearing it down.
        if (QTest::currentTestFailed() && m_unit)
            m_unit->printEvents();
        if (m_pipeline) {
            // The pipeline is stopped and released before the unit process and the messenger go
            // away.
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
        m_pipeline = nullptr;
        m_webrtc = nullptr;
        m_unit.reset();
        if (m_messenger)
            m_messenger->unsubscribeFromAll();
        m_messenger.reset();
        m_provider.reset();
        m_unitDescriptions.clear();
        ServiceRegistry::instance().reset();
    }
    void cleanupTestCase() { m_broker.stop(); }

    void unitCountsTheFeedbackItsStreamsGet_data()
    {
        QTest::addColumn<QString>("peerId");
        QTest::addColumn<QString>("unitId");
        QTest::addColumn<int>("extensionId");
        // The device whose id sorts first is polite and answers; the unit offers the id 1.
        QTest::newRow("the unit offers") << "a1"
                                         << "b1" << 1;
        // Here "b2" sorts after "a2", so the test offers with extension id 3 and the unit must
        // answer using 3.
        QTest::newRow("the unit answers") << "b2"
                                          << "a2" << 3;
    }
    void unitCountsTheFeedbackItsStreamsGet()
    {
        QFETCH(QString, peerId);
        QFETCH(QString, unitId);
        QFETCH(int, extensionId);
        m_peerId = peerId;
        m_unitId = unitId;
        m_unit = std::make_unique<CameraUnitProcess>(
            QStringList { QStringLiteral("--broker"), QStringLiteral("mqtts://localhost:%1").arg(m_broker.port()),
                QStringLiteral("--ca-file"), m_broker.caFile(), QStringLiteral("--user"), m_broker.user(),
                QStringLiteral("--password"), m_broker.password(), QStringLiteral("--group"), kGroup,
                QStringLiteral("--device-id"), unitId, QStringLiteral("--subject"), QStringLiteral("s1"),
                QStringLiteral("--synthetic-audio"), QStringLiteral("--ice-address"), QStringLiteral("127.0.0.1") });
        // The unit must report ready before the test's side subscribes and starts signalling.
        QVERIFY(m_unit->waitForEvent("ready"));

        m_provider = std::make_shared<MqttProviderImpl>();
        m_messenger = Messenger::make(m_broker.settingsFor(peerId, kGroup), m_provider);
        m_messenger->subscribe(
            CoreMessageType::rtc, &m_subscriber, [this](const std::shared_ptr<const BaseMessage>& message) {
                if (const auto rtc = std::dynamic_pointer_cast<const RtcMessage>(message))
                    onRtc(*rtc);
            });
        // Waits up to 10 s for the test's rtc topic to be subscribed, so the unit's first reply is
        // not lost.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_provider->subscribedTopics().contains(QStringLiteral("wimsy3/g1/rtc/") + peerId); }, 10000));

        m_pipeline = gst_pipeline_new(nullptr);
        m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
        QVERIFY(m_webrtc);
        gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
        g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        WebRtcBin::useLocalAddresses(m_webrtc, { QStringLiteral("127.0.0.1") });
        g_signal_connect(
            m_webrtc, "on-ice-candidate", G_CALLBACK(&UnitTransportFeedbackTest::handleIceCandidate), this);
        g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&UnitTransportFeedbackTest::handleIncomingPad), nullptr);
        // The receivers are added before PLAYING and before any offer, so every description
        // includes both m-lines.
        addReceivers(extensionId);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        // The peer with the smaller id is polite and asks for an offer. Otherwise the test makes
        // the offer itself.
        if (peerId < unitId)
            send(RtcMessageSubtype::sdp, std::nullopt); // the polite side asks for an offer
        else
            describe("offer");

        // The unit's description names the extension in every m-line, under the offer's id.
        QTRY_VERIFY_WITH_TIMEOUT(!m_unitDescriptions.isEmpty(), kConnectMs);
        const QString description = m_unitDescriptions.first();
        const QString extmap = QStringLiteral("a=extmap:%1 %2").arg(extensionId).arg(kTransportWideCc);
        // Two m-lines, video and audio, and the extmap line appears once in each.
        QCOMPARE(description.count(QStringLiteral("m=")), 2);
        QVERIFY2(description.count(extmap) == 2, qPrintable(description));

        // Feedback for the unit's streams arrives and is counted: at least one packet a second.
        QVERIFY(m_unit->waitFor(
            [](const Event& event) {
                // The wait succeeds on a feedback event that reports at least one transport-wide
                // feedback packet per second.
                return event.value("event", "") == "feedback" && event.value("twccPerSecond", 0) >= 1;
            },
            kConnectMs));
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(UnitTransportFeedbackTest)
#include "UnitTransportFeedbackTest.moc"
