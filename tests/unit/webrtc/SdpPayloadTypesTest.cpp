/*
 * Checks SdpPayloadTypes::find and SdpPayloadTypes::extensionId against one fixed offer that has
 * an audio and a video section. value_or(-1) turns "nothing found" into -1, so the data rows can
 * expect a plain number. Each test pairs a _data slot, which holds the rows, with a slot that
 * fetches one row and compares. The H264 rows append fmtp lines to the offer, which ends in its
 * video section, so those lines belong to the video m-line.
 */
#include "media/SdpPayloadTypes.h"

#include <QtTest>

namespace {
// The media sections of an offer as the common browser engine writes it: several codecs per m-line,
// header extensions numbered per m-line.
const char* const kOffer
    = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\n"
      "m=audio 9 UDP/TLS/RTP/SAVPF 109 0\r\na=mid:0\r\na=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
      "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
      "a=rtpmap:109 opus/48000/2\r\na=rtpmap:0 PCMU/8000\r\n"
      "m=video 9 UDP/TLS/RTP/SAVPF 120 126 97\r\na=mid:1\r\n"
      "a=extmap:5/sendrecv http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
      "a=rtpmap:120 VP8/90000\r\na=rtpmap:126 H264/90000\r\na=rtpmap:97 H264/90000\r\n";
// The same URI appears in both sections under different ids (3 for audio, 5 for video), so a
// lookup must stay inside the section it was asked about.
const char* const kTransportWideCc = "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";
} // namespace

class SdpPayloadTypesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsTheOffersNumber_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<int>("payloadType");
        // Matching ignores case: the offer writes "opus" and this row asks for "OPUS".
        QTest::newRow("opus, any case") << "audio"
                                        << "OPUS" << 109;
        QTest::newRow("vp8") << "video"
                             << "VP8" << 120;
        // Without fmtp lines neither H264 entry is preferred, so the m-line order "120 126 97"
        // decides and 126 comes before 97.
        QTest::newRow("first of two h264 when neither names its mode") << "video"
                                                                       << "h264" << 126;
        // VP8 is listed only under the video m-line, so asking the audio section finds nothing.
        QTest::newRow("codec of another media kind") << "audio"
                                                     << "VP8" << -1;
        QTest::newRow("codec not offered") << "video"
                                           << "AV1" << -1;
    }
    void findsTheOffersNumber()
    {
        QFETCH(QString, media);
        QFETCH(QString, encoding);
        QFETCH(int, payloadType);
        QCOMPARE(SdpPayloadTypes::find(QString::fromLatin1(kOffer), media, encoding).value_or(-1), payloadType);
    }

    // Several H264 payload types, as the common browser engine lists them: the first non-interleaved
    // one whose profile the decoder takes; else the first.
    void prefersNonInterleavedH264InADecodableProfile_data()
    {
        QTest::addColumn<QString>("formats");
        QTest::addColumn<int>("payloadType");
        const QString interleaved = QStringLiteral("a=fmtp:126 profile-level-id=42e01f;packetization-mode=0\r\n");
        // 126 is listed first but has packetization-mode=0, so the mode 1 entry 97 wins although
        // it comes later.
        QTest::newRow("mode 0 first, mode 1 next")
            << interleaved + "a=fmtp:97 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f\r\n"
            << 97;
        // Both entries are mode 1; the expected 97 means the first one's profile is passed over as
        // one the decoder does not take.
        QTest::newRow("mode 1 in high 4:4:4 first, then high")
            << "a=fmtp:126 packetization-mode=1;profile-level-id=f4001f\r\n"
               "a=fmtp:97 packetization-mode=1;profile-level-id=640c1f\r\n"
            << 97;
        // A mode 1 entry with no profile-level-id is still taken, counted as baseline.
        QTest::newRow("mode 1 without a profile is baseline") << interleaved + "a=fmtp:97 packetization-mode=1\r\n"
                                                              << 97;
        // When no entry has mode 1, the first H264 in m-line order is kept.
        QTest::newRow("no mode 1 at all: the first") << interleaved << 126;
        // Both are mode 1 in profiles that are taken; the first listed wins even though the second
        // is baseline, so the rule is order, not profile rank.
        QTest::newRow("mode 1 first stays first") << "a=fmtp:126 packetization-mode=1;profile-level-id=4d001f\r\n"
                                                     "a=fmtp:97 packetization-mode=1;profile-level-id=42e01f\r\n"
                                                  << 126;
    }
    void prefersNonInterleavedH264InADecodableProfile()
    {
        QFETCH(QString, formats);
        QFETCH(int, payloadType);
        const QString offer = QString::fromLatin1(kOffer) + formats;
        QCOMPARE(
            SdpPayloadTypes::find(offer, QStringLiteral("video"), QStringLiteral("H264")).value_or(-1), payloadType);
        // The audio section's formats are not the video's.
        QCOMPARE(SdpPayloadTypes::find(offer, QStringLiteral("audio"), QStringLiteral("opus")).value_or(-1), 109);
    }

    void findsTheOffersExtensionId_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("id");
        QTest::newRow("audio") << "audio" << kTransportWideCc << 3;
        // The video extmap carries a direction after its id ("5/sendrecv"); the id must still read
        // as 5.
        QTest::newRow("video, with a direction") << "video" << kTransportWideCc << 5;
        // The audio-level extension is only in the audio section, so the video lookup gives -1.
        QTest::newRow("only in the other media") << "video"
                                                 << "urn:ietf:params:rtp-hdrext:ssrc-audio-level" << -1;
        QTest::newRow("not offered") << "audio"
                                     << "urn:ietf:params:rtp-hdrext:sdes:mid" << -1;
    }
    void findsTheOffersExtensionId()
    {
        QFETCH(QString, media);
        QFETCH(QString, uri);
        QFETCH(int, id);
        QCOMPARE(SdpPayloadTypes::extensionId(QString::fromLatin1(kOffer), media, uri).value_or(-1), id);
    }
};

QTEST_GUILESS_MAIN(SdpPayloadTypesTest)
#include "SdpPayloadTypesTest.moc"
