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
        QTest::newRow("opus, any case") << "audio"
                                        << "OPUS" << 109;
        QTest::newRow("vp8") << "video"
                             << "VP8" << 120;
        QTest::newRow("first of two h264") << "video"
                                           << "h264" << 126;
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

    void findsTheOffersExtensionId_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("id");
        QTest::newRow("audio") << "audio" << kTransportWideCc << 3;
        QTest::newRow("video, with a direction") << "video" << kTransportWideCc << 5;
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
