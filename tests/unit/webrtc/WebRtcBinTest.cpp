#include "media/WebRtcBin.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QtTest>

// The parts of descriptions and sound that both webrtcbin users read.
class WebRtcBinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void readsTheIceUfragWhereverItStands_data()
    {
        QTest::addColumn<QString>("sdp");
        QTest::addColumn<QString>("ufrag");
        const QString head = QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n");
        QTest::newRow("session level") << head + "a=ice-ufrag:Sess\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
                                       << "Sess";
        QTest::newRow("first media") << head + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=ice-ufrag:Med1\r\n"
                                            "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=ice-ufrag:Med2\r\n"
                                     << "Med1";
        QTest::newRow("none") << head + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n" << QString();
        QTest::newRow("not a description") << "hello" << QString();
    }
    void readsTheIceUfragWhereverItStands()
    {
        QFETCH(QString, sdp);
        QFETCH(QString, ufrag);
        QCOMPARE(WebRtcBin::ufragOf(sdp).value_or(QString()), ufrag);
    }

    void wireFormUpperCasesTheType()
    {
        GstSDPMessage* sdp = nullptr;
        gst_sdp_message_new_from_text("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n", &sdp);
        GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
        const SessionDescriptionMessage message = WebRtcBin::toMessage(answer);
        gst_webrtc_session_description_free(answer);
        QCOMPARE(message.type, QStringLiteral("ANSWER"));
        QVERIFY(message.description->startsWith(QStringLiteral("v=0\r\n")));
    }

    void peakIsTheLoudestSampleEitherWay()
    {
        const gint16 samples[] = { 0, 1000, -16384, 8000 };
        GstBuffer* buffer = gst_buffer_new_memdup(samples, sizeof samples);
        QCOMPARE(WebRtcBin::peakOf(buffer), 0.5);
        gst_buffer_unref(buffer);
        QCOMPARE(WebRtcBin::peakOf(nullptr), 0.0);
    }
};

QTEST_GUILESS_MAIN(WebRtcBinTest)
#include "WebRtcBinTest.moc"
