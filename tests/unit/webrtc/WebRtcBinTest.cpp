/*
 * Tests static helpers of WebRtcBin: reading the ICE ufrag from SDP text, turning a GStreamer
 * session description into a SessionDescriptionMessage, building the decoding chain behind an
 * incoming RTP pad, and measuring a buffer's peak. initTestCase initializes GStreamer once, before
 * any slot that makes elements. The key-frame test builds a small live pipeline and feeds one
 * packet so that the decoding elements appear. It then finds the depayloader by its factory name
 * through findMadeBy and reads its properties.
 */
#include "media/WebRtcBin.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QtTest>

namespace {

// A do-nothing callback for decodeIncomingPad; the key-frame test only inspects the elements the
// chain creates, not the decoded pad.
void ignoreDecodedPad(GstElement*, GstPad*, void*) { }

// The element made by the named factory anywhere in the bin, with a reference; null when none.
GstElement* findMadeBy(GstElement* bin, const char* factory)
{
    // Recursive iteration also looks inside nested bins, where the decoding chain may place the
    // depayloader.
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    GstElement* found = nullptr;
    // The search ends at the first match or at any iterator result other than OK, including the
    // end of the elements.
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* made = gst_element_get_factory(element);
        if (made && g_strcmp0(GST_OBJECT_NAME(made), factory) == 0)
            found = GST_ELEMENT(gst_object_ref(element));
        // Each item holds a reference on its object; resetting drops it before the next item is
        // fetched into the same GValue.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return found;
}

} // namespace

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
        // A session-level ufrag that stands before any m-line is found.
        QTest::newRow("session level") << head + "a=ice-ufrag:Sess\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
                                       << "Sess";
        // With one ufrag per media section, the first section's is returned.
        QTest::newRow("first media") << head + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=ice-ufrag:Med1\r\n"
                                            "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=ice-ufrag:Med2\r\n"
                                     << "Med1";
        QTest::newRow("none") << head + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n" << QString();
        // Text that is not SDP yields no ufrag rather than an error.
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
        // The session description takes ownership of sdp, so freeing answer releases both.
        GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
        const SessionDescriptionMessage message = WebRtcBin::toMessage(answer);
        gst_webrtc_session_description_free(answer);
        // The answer type comes out upper-cased as "ANSWER" in the wire form.
        QCOMPARE(message.type, QStringLiteral("ANSWER"));
        QVERIFY(message.description->startsWith(QStringLiteral("v=0\r\n")));
    }

    // A received picture decodes from a key frame only: the depayloader waits for one and asks the
    // sender at once, instead of waiting for the sender's next periodic key frame.
    void receivedPicturesAskForAKeyFrame()
    {
        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstElement* source = gst_element_factory_make("appsrc", nullptr);
        GstCaps* caps
            = gst_caps_from_string("application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000,payload=96");
        // is-live and the time format make appsrc behave like a network source feeding RTP.
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, nullptr);
        gst_caps_unref(caps);
        gst_bin_add(GST_BIN(pipeline), source);
        GstPad* pad = gst_element_get_static_pad(source, "src");
        // The chain is built behind the pad; the pipeline must then play for data to reach it.
        WebRtcBin::decodeIncomingPad(source, pad, &ignoreDecodedPad, nullptr);
        gst_object_unref(pad);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        // One RTP packet (marker, payload type 96) with the start of a VP8 key frame.
        const guint8 packet[] = { 0x80, 0xE0, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0x50, 0x02, 0x00, 0x9d, 0x01,
            0x2a, 0x80, 0x02, 0x68, 0x01 };
        GstFlowReturn pushed = GST_FLOW_OK;
        // A single packet is enough for the depayloader to be created, but it may appear only
        // after data flows, hence the polling below.
        g_signal_emit_by_name(source, "push-buffer", gst_buffer_new_memdup(packet, sizeof packet), &pushed);
        GstElement* depayloader = nullptr;
        // QTRY_VERIFY reruns the search, processing events between tries, until it succeeds or
        // times out.
        QTRY_VERIFY((depayloader = findMadeBy(pipeline, "rtpvp8depay")) != nullptr);
        gboolean requests = FALSE;
        gboolean waits = FALSE;
        g_object_get(depayloader, "request-keyframe", &requests, "wait-for-keyframe", &waits, nullptr);
        gst_object_unref(depayloader);
        // The pipeline is shut down before the checks, so a failing QVERIFY leaves nothing
        // running.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        QVERIFY(requests);
        QVERIFY(waits);
    }

    void peakIsTheLoudestSampleEitherWay()
    {
        // -16384 has the largest magnitude; over the 16-bit full scale of 32768 it gives 0.5,
        // although the sample is negative.
        const gint16 samples[] = { 0, 1000, -16384, 8000 };
        GstBuffer* buffer = gst_buffer_new_memdup(samples, sizeof samples);
        QCOMPARE(WebRtcBin::peakOf(buffer), 0.5);
        gst_buffer_unref(buffer);
        // A null buffer reads as silence.
        QCOMPARE(WebRtcBin::peakOf(nullptr), 0.0);
    }
};

QTEST_GUILESS_MAIN(WebRtcBinTest)
#include "WebRtcBinTest.moc"
