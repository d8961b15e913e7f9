/*
 * Tests the clip fetcher against the development backend's signed clip links. Each test makes a
 * fresh subject with clips through `clips`, then runs a fetch, a save or a cancel and watches the
 * fetcher's signals with spies. Results are checked against the bytes the backend serves to an
 * anonymous request, the backend's request journal and the station's captured logs. `init` signs
 * in to a new account and clears the journal, so each test sees only its own requests. `cleanup`
 * prints the logs when a test failed, then signs out.
 */
#include "LogCapture.h"
#include "RecordsAccount.h"

#include "backend/http/HttpClient.h"
#include "backend/repository/SubjectsRepository.h"
#include "features/records/ClipFetcher.h"
#include "features/records/RecordsViewmodel.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

namespace {

// This 15 s wait is the upper bound for every fetch, save and playback wait.
constexpr int kWaitMs = 15000;

QStringList filesBelow(const QString& folder)
{
    QStringList found;
    // Hidden files and subfolders are included, so half-written or temporary files left by the
    // fetcher are counted too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

} // namespace

// The clip fetcher against the development backend's signed links: the private copy the player
// plays (and Qt Multimedia playing it), "Save as…" and "Copy link". Each test has an account of its
// own.
class ClipFetcherTest : public QObject {
    Q_OBJECT
private:
    RecordsAccount m_account;
    QString m_subject;

    // The fetcher takes the station's own SSL configuration, so it trusts the development
    // backend's HTTPS the way the station does.
    QSslConfiguration stationSsl() { return m_account.station().get<HttpClient>().options().ssl; }
    // Clips of a new subject as the station lists them (their signed links).
    QList<Content> clips(int count)
    {
        // Each call makes a new subject, and later checks use m_subject to refer to it.
        m_subject = m_account.subject(QStringLiteral("Mia"));
        m_account.addClips(m_subject, count);
        const auto page = QCoro::waitFor(m_account.station().get<SubjectsRepository>().getSubjectVideos(m_subject, 0));
        // A failed listing gives an empty list, which the callers' size checks or `first()` then
        // catch.
        return page.isSuccess() ? *page.value() : QList<Content> {};
    }
    // The clip's bytes as the backend serves them to anyone with the link.
    QByteArray backendBytes(const QString& url)
    {
        // The request is made without any station headers, which shows what the bare link gives;
        // any non-200 answer becomes empty bytes.
        const auto reply = TestHttpClient(m_account.backend().sslConfiguration()).get(QUrl(url));
        return reply.status == 200 ? reply.body : QByteArray();
    }
    static QString cacheFolder() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }

private Q_SLOTS:
    void initTestCase()
    {
        // The software Qt Quick backend is set before anything starts, so the tests need no GPU.
        qputenv("QT_QUICK_BACKEND", "software");
        QVERIFY(m_account.start());
    }
    void cleanupTestCase() { QVERIFY(m_account.stop()); }
    void init()
    {
        QVERIFY(m_account.signIn());
        // Clearing the journal after sign-in leaves only this test's requests for the header
        // checks.
        m_account.clearRequests();
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_account.logs().print(300);
        m_account.signOut();
    }

    // The copy for the player: the backend's bytes in a file only its owner may read, below the
    // cache folder, fetched without any backend header, gone once released. No log line holds the
    // link's signature.
    void fetchesAPrivateCopyWithoutAuthorization()
    {
        const QList<Content> listed = clips(2);
        QCOMPARE(listed.size(), 2);
        const QString url = listed.first().url;
        const QString signature = RecordsAccount::signatureOf(url);
        QVERIFY(!signature.isEmpty());

        ClipFetcher fetcher(stationSsl());
        QSignalSpy fetched(&fetcher, &ClipFetcher::fetched);
        QSignalSpy failed(&fetcher, &ClipFetcher::failed);
        fetcher.fetch(url);
        QVERIFY(fetched.wait(kWaitMs));
        QCOMPARE(failed.size(), 0);
        const QString path = fetcher.localPath();
        QCOMPARE(fetched.first().first().toUrl(), QUrl::fromLocalFile(path));
        QVERIFY2(path.startsWith(cacheFolder() + QLatin1Char('/')), qPrintable(path));
        // Masking out the ReadUser and WriteUser bits leaves the owner bits, which must be exactly
        // read and write: no group, other or execute bits.
        QCOMPARE(
            QFile(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), backendBytes(url));
        copy.close();

        const auto fetches = m_account.requests(QStringLiteral("GET"), QStringLiteral(".webm"));
        QVERIFY(!fetches.isEmpty());
        const QJsonObject headers = fetches.first().value(QStringLiteral("headers")).toObject();
        // The signed link must carry its own authority, so neither the station's bearer token nor
        // its API key may go with the fetch.
        QVERIFY2(!headers.contains(QStringLiteral("authorization")), "no Authorization travels with the link");
        QVERIFY(!headers.contains(QStringLiteral("x-api-key")));

        fetcher.release();
        // After release the copy must be gone from disk and the fetcher must report an empty URL.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(fetcher.localUrl(), QUrl());
        // Log lines may mention the fetch, but none may contain the signature, which would make
        // the link usable again.
        for (const QString& line : m_account.logs().allMessages())
            QVERIFY2(!line.contains(signature), qPrintable(line.left(200)));
    }

    // A link that does not give a video fails, and nothing stays in the cache folder.
    void aFetchThatIsNoVideoFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a tampered signature") << "tampered";
        QTest::newRow("an answer that is no video") << "json";
    }
    void aFetchThatIsNoVideoFails()
    {
        QFETCH(QString, kind);
        const QList<Content> listed = clips(1);
        QString url = listed.first().url;
        // The tampered row overwrites the signature with zeros of the same length, so the URL
        // keeps its shape but fails the backend's check; the other row points at the control
        // journal, which answers JSON rather than video.
        if (kind == QLatin1String("tampered"))
            url.replace(
                RecordsAccount::signatureOf(url), QString(RecordsAccount::signatureOf(url).size(), QLatin1Char('0')));
        else
            url = m_account.backend().controlUrl(QStringLiteral("requests")).toString();
        // A snapshot of the cache folder from before the fetch shows that a failed fetch adds no
        // file, whether complete or partial.
        const QStringList before = filesBelow(cacheFolder());
        ClipFetcher fetcher(stationSsl());
        QSignalSpy fetched(&fetcher, &ClipFetcher::fetched);
        QSignalSpy failed(&fetcher, &ClipFetcher::failed);
        fetcher.fetch(url);
        QVERIFY(failed.wait(kWaitMs));
        QCOMPARE(fetched.size(), 0);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QCOMPARE(filesBelow(cacheFolder()), before);
        // Exactly one error record is expected, so a failure that is logged twice or not logged at
        // all fails the test.
        QCOMPARE(m_account.logs().count(LogLevel::error, QStringLiteral("Unable to fetch clip ")), 1);
    }

    // Qt Multimedia plays the fetched sample: frames reach the video sink.
    void theMediaPlayerPlaysTheFetchedSample()
    {
        const QList<Content> listed = clips(1);
        ClipFetcher fetcher(stationSsl());
        QSignalSpy fetched(&fetcher, &ClipFetcher::fetched);
        fetcher.fetch(listed.first().url);
        QVERIFY(fetched.wait(kWaitMs));
        QMediaPlayer player;
        QVideoSink sink;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame& frame) {
            if (frame.isValid())
                ++frames;
        });
        player.setVideoSink(&sink);
        player.setSource(fetcher.localUrl());
        player.play();
        // Five valid frames show that decoding really runs, not just that a source opened; on a
        // timeout the player's error string is printed.
        QVERIFY2(QTest::qWaitFor([&] { return frames >= 5; }, kWaitMs), qPrintable(player.errorString()));
        QCOMPARE(player.error(), QMediaPlayer::NoError);
        player.stop();
    }

    // "Save as…": one clip to a file, several into a folder, each the backend's exact bytes.
    void saveAsWritesTheBackendsBytes_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one clip to a file") << 1;
        QTest::newRow("three clips into a folder") << 3;
    }
    void saveAsWritesTheBackendsBytes()
    {
        QFETCH(int, count);
        const QList<Content> listed = clips(count);
        QCOMPARE(listed.size(), count);
        QTemporaryDir target;
        QVariantList chosen;
        // Every entry gets the same fileName, built from a fixed name, date and time with a
        // video/webm type.
        for (const Content& clip : listed)
            chosen.append(QVariantMap { { QStringLiteral("url"), clip.url },
                { QStringLiteral("fileName"),
                    ClipFetcher::fileNameFor(QStringLiteral("Mia"), QStringLiteral("Wed, May 1, 2024"),
                        QStringLiteral("10:20:30 AM"), QStringLiteral("video/webm")) } });
        ClipFetcher fetcher(stationSsl());
        QSignalSpy saved(&fetcher, &ClipFetcher::saved);
        QSignalSpy failed(&fetcher, &ClipFetcher::failed);
        const QString file = target.filePath(QStringLiteral("chosen.webm"));
        // With one clip the target is an exact file path and the folder is empty; with several
        // only the folder is given.
        if (count == 1)
            fetcher.save(chosen, QString(), file);
        else
            fetcher.save(chosen, target.path(), QString());
        QVERIFY(saved.wait(kWaitMs));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(saved.first().first().toInt(), count);
        const QStringList written = filesBelow(target.path());
        QCOMPARE(written.size(), count);
        // The test control stores the same sample video for each clip, so the first clip's bytes
        // serve as the reference for every written file.
        QByteArray sample = backendBytes(listed.first().url);
        QVERIFY(!sample.isEmpty());
        for (const QString& path : written) {
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), sample);
            // A colon cannot appear in this name: 10:20:30 turns into 10-20-30. Only the prefix is
            // compared because all clips share one name, yet each of the three must land in a file
            // of its own.
            QVERIFY2(count == 1
                    ? path == file
                    : QFileInfo(path).fileName().startsWith(QStringLiteral("Mia Wed, May 1, 2024 10-20-30 AM")),
                qPrintable(path));
            QVERIFY(path.endsWith(QStringLiteral(".webm")));
        }
    }

    // Cancel leaves nothing in the folder, half-written files included.
    void cancelLeavesNothing()
    {
        const QList<Content> listed = clips(3);
        QTemporaryDir target;
        QVariantList chosen;
        for (const Content& clip : listed)
            chosen.append(QVariantMap { { QStringLiteral("url"), clip.url },
                { QStringLiteral("fileName"), clip.objectUuid + QStringLiteral(".webm") } });
        ClipFetcher fetcher(stationSsl());
        QSignalSpy saved(&fetcher, &ClipFetcher::saved);
        bool cancelled = false;
        // Cancelled once the first clip is in, while the second is on its way.
        connect(&fetcher, &ClipFetcher::progressChanged, this, [&] {
            // 0.34 is just above one third, one clip's share of three, so the cancel fires only
            // after progress has moved into the second clip. The flag makes sure it fires only
            // once.
            if (!cancelled && fetcher.progress() > 0.34) {
                cancelled = true;
                fetcher.cancel();
            }
        });
        fetcher.save(chosen, target.path(), QString());
        QVERIFY(QTest::qWaitFor([&] { return cancelled; }, kWaitMs));
        // The extra half second gives a late `saved` signal or a late file write time to appear
        // before the checks.
        QTest::qWait(500);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(filesBelow(target.path()), QStringList());
        QVERIFY(!fetcher.busy());
    }

    // "Copy link": the ticked clips' links, joined with ", ", on the clipboard.
    void copyLinkPutsTheJoinedLinksOnTheClipboard()
    {
        const QList<Content> listed = clips(3);
        // The viewmodel is taken from the registry, the same services the signed-in station set
        // up, and it is given up through `dispose` below.
        QPointer<RecordsViewmodel> records = new RecordsViewmodel(RecordsViewmodel::Services::fromRegistry());
        QVERIFY(
            QTest::qWaitFor([&] { return records->screenState().videos.size() == 3 && !records->loading(); }, kWaitMs));
        const QList<Content> shown = records->screenState().videos;
        // Clips are ticked as third and then first, and the clipboard text must follow that
        // ticking order, not the listing order.
        records->changeSelected(shown[2].objectUuid);
        records->changeSelected(shown[0].objectUuid);
        records->copySelectedLinks();
        QCOMPARE(QGuiApplication::clipboard()->text(), shown[2].url + QStringLiteral(", ") + shown[0].url);
        // Sharing must give the same joined text as the clipboard.
        QCOMPARE(records->shareSelectedVideos(), QGuiApplication::clipboard()->text());
        records->dispose();
        // No signature of any listed clip may appear in the logs, whether or not that clip was
        // ticked.
        for (const Content& clip : listed) {
            for (const QString& line : m_account.logs().allMessages())
                QVERIFY2(!line.contains(RecordsAccount::signatureOf(clip.url)), qPrintable(line.left(200)));
        }
    }
};

QTEST_MAIN(ClipFetcherTest)
#include "ClipFetcherTest.moc"
