/*
 * Tests how a feedback report is assembled. FeedbackLog::blanked replaces credentials with ***.
 * compose joins the log head and records, blanks them, and drops the oldest records, noting how
 * many were left out, to fit a UTF-8 byte limit. FeedbackPicture::prepareInBackground turns a
 * picture file into a scaled JPEG or fails. The helpers build exact inputs: parts makes records of
 * a fixed length, and picture encodes a filled image. QCoro::waitFor runs the picture coroutine to
 * completion inside each test.
 */
#include "backend/usecase/FeedbackLog.h"
#include "features/helpdesk/FeedbackPicture.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each record is exactly recordLength characters, line break included, and in ASCII that is also
// its byte count. Example: index 7 gives the prefix "r7 " (3), then 100 - 3 - 1 = 96 x's and the
// break, 100 in all. recordLength must exceed the prefix length plus one.
AppLogParts parts(int records, int recordLength)
{
    AppLogParts log;
    log.head = QStringLiteral("Build config\n------------\n\nDatabase log\n------------\n");
    for (int index = 0; index < records; ++index) {
        const QString prefix = QStringLiteral("r%1 ").arg(index);
        log.records.append(prefix + QString(recordLength - prefix.size() - 1, QLatin1Char('x')) + QLatin1Char('\n'));
    }
    return log;
}

QByteArray picture(const QSize& size, QImage::Format format, const QColor& fill, const char* type)
{
    QImage image(size, format);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // save picks the encoder from type, whatever file name the bytes are later written under.
    image.save(&buffer, type);
    return bytes;
}

} // namespace

class FeedbackLogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blanksEveryCredential_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("credentials");
        QTest::addColumn<QString>("expected");
        QTest::newRow("each occurrence") << "a TOKEN b TOKEN" << QStringList { "TOKEN" } << "a *** b ***";
        // The expected result is key *** rather than abc-***-def, so the blanking must not depend
        // on the order in which credentials are listed.
        QTest::newRow("a longer one containing a shorter one is blanked whole")
            << "key abc-secret-def" << QStringList { "secret", "abc-secret-def" } << "key ***";
        // Empty strings in the list must be skipped, not matched, leaving the text unchanged.
        QTest::newRow("empty credentials are skipped") << "nothing here" << QStringList { "", "" } << "nothing here";
        QTest::newRow("in head and records alike") << "x=pw1;y=pw2" << QStringList { "pw1", "pw2" } << "x=***;y=***";
    }
    void blanksEveryCredential()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, credentials);
        QFETCH(QString, expected);
        QCOMPARE(FeedbackLog::blanked(text, credentials), expected);
        // The same text serves as head and as the one record, so compose must blank both parts and
        // keep them in order.
        AppLogParts log { text + QLatin1Char('\n'), { text + QLatin1Char('\n') } };
        QCOMPARE(FeedbackLog::compose(log, credentials), expected + QLatin1Char('\n') + expected + QLatin1Char('\n'));
    }

    void capsToNewestRecords_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("room"); // bytes beyond the head
        QTest::addColumn<int>("kept");
        // Records of 100 bytes; "(10 older records left out)\n" takes 28.
        QTest::newRow("everything fits exactly") << 10 << 1000 << 10;
        // One byte short, the left-out line is needed, and records go from the oldest. Nine kept
        // take "(1 older records left out)\n" (27) + 900 = 927, which is at most 999. Ten kept
        // would need 1000.
        QTest::newRow("one byte short: the oldest go") << 10 << 999 << 9;
        // Seven are left out, so the line takes 27. Three records make 327, within 328, while four
        // would make 427.
        QTest::newRow("room for three after the line") << 10 << 28 + 300 << 3;
        QTest::newRow("no room for any record") << 5 << 10 << 0;
    }
    void capsToNewestRecords()
    {
        QFETCH(int, records);
        QFETCH(int, room);
        QFETCH(int, kept);
        const AppLogParts log = parts(records, 100);
        const int limit = int(log.head.size()) + room;
        const QString text = FeedbackLog::compose(log, {}, limit);
        // With no record kept the output is the head plus the left-out line, which can exceed the
        // limit itself (27 bytes against 10 here). So the size is checked only when something is
        // kept.
        if (kept > 0)
            QVERIFY(text.toUtf8().size() <= limit);
        QVERIFY(text.startsWith(log.head));
        const QString rest = text.mid(log.head.size());
        // The kept records are the newest, the last in the list, in their original order.
        const QString expectedRecords = log.records.sliced(records - kept).join(QString());
        if (kept == records)
            QCOMPARE(rest, expectedRecords);
        else
            QCOMPARE(rest, FeedbackLog::leftOutLine(records - kept) + expectedRecords);
    }

    void countsUtf8Bytes()
    {
        AppLogParts log { QStringLiteral("head\n"), { QString(10, QChar(0x05D0)) + QLatin1Char('\n') } };
        // Ten Hebrew letters take 20 bytes, 21 with the line break: 26 in all.
        QCOMPARE(FeedbackLog::compose(log, {}, 26), log.text());
        // At 25 bytes the only record is dropped, although head and record are just 16 characters.
        // So the limit counts UTF-8 bytes, not QChars.
        QVERIFY(FeedbackLog::compose(log, {}, 25).contains(QStringLiteral("(1 older records left out)")));
    }

    void preparesPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("transparent");
        // The longer side shrinks to 1920 and the other keeps the aspect ratio: 4000x3000 becomes
        // 1920x1440, and 1500x3000 becomes 960x1920. A 640x480 picture keeps its size.
        QTest::newRow("landscape scaled down") << QSize(4000, 3000) << QSize(1920, 1440) << false;
        QTest::newRow("portrait scaled down") << QSize(1500, 3000) << QSize(960, 1920) << false;
        QTest::newRow("small ones stay as they are") << QSize(640, 480) << QSize(640, 480) << false;
        // A fully transparent PNG is the input, and the JPEG that comes out has no alpha. The
        // centre pixel shows what the transparent area became.
        QTest::newRow("transparency on white") << QSize(300, 200) << QSize(300, 200) << true;
    }
    void preparesPictures()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QFETCH(bool, transparent);
        QTemporaryDir dir;
        const QString path = dir.filePath(transparent ? QStringLiteral("p.png") : QStringLiteral("p.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(transparent ? picture(size, QImage::Format_ARGB32, Qt::transparent, "PNG")
                               : picture(size, QImage::Format_RGB32, QColor(20, 120, 60), "JPEG"));
        file.close();

        // waitFor runs the background task to completion here, so the test stays synchronous.
        const Result<QByteArray> prepared = QCoro::waitFor(FeedbackPicture::prepareInBackground(path));
        QVERIFY2(prepared.isSuccess(), qPrintable(prepared.exceptionText()));
        // Whatever the input format, the output must be a JPEG stream: its start is compared, and
        // then it is decoded as JPEG.
        QVERIFY(prepared.value()->startsWith("\xFF\xD8"));
        QImage image;
        QVERIFY(image.loadFromData(*prepared.value(), "JPEG"));
        QCOMPARE(image.size(), expected);
        if (transparent)
            QVERIFY(qGray(image.pixel(size.width() / 2, size.height() / 2)) > 245);
    }

    void refusesWhatIsNoPicture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The .jpg name does not matter; the contents decide, and plain text must be refused.
        file.write("plain text");
        file.close();
        const Result<QByteArray> prepared = QCoro::waitFor(FeedbackPicture::prepareInBackground(path));
        QVERIFY(!prepared.isSuccess());
        // A missing file must fail as well, rather than yield an empty picture.
        QVERIFY(!QCoro::waitFor(FeedbackPicture::prepareInBackground(dir.filePath(QStringLiteral("gone.jpg"))))
                     .isSuccess());
    }
};

QTEST_GUILESS_MAIN(FeedbackLogTest)
#include "FeedbackLogTest.moc"
