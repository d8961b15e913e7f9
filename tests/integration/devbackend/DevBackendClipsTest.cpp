/*
 * Checks the clip endpoints of the development backend: paged listing with sorting and query
 * validation, counts per subject, one clip, deletion, signed media URLs with range requests, and
 * uploads through both the control URL and the API. initTestCase signs up one account with two
 * subjects and has the control URL add 45 clips to the first, keeping their ids oldest first in
 * m_addedOldestFirst; every later slot reads that shared state. Slots run in declaration order and
 * several rely on it: countsListOnlySubjectsWithClips and singleClip expect the second subject
 * still empty, the upload slots later add clips to it, and deleteIsAllOrNothing, declared last,
 * removes three of the 45.
 */
#include "BackendFixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// Recorded clips: counts, pages of 20 newest first, one clip, deletion, and the video behind each URL.
class DevBackendClipsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs the slots in declaration order, and the expected counts below assume exactly
    // that order.
    void initTestCase();
    void pagesOfTwenty_data();
    void pagesOfTwenty();
    void pagesTogetherListEveryClipNewestFirst();
    void sortAscending();
    void pageQueryErrors_data();
    void pageQueryErrors();
    void countsListOnlySubjectsWithClips();
    void singleClip();
    void clipUrlServesAVideo();
    void clipUrlIsSigned_data();
    void clipUrlIsSigned();
    void uploadedClipServesItsOwnFile();
    void unitUploadsARecording();
    void unitUploadRefusals_data();
    void unitUploadRefusals();
    void deleteIsAllOrNothing();

private:
    // Fetches one listing page of m_subject with the session's token; defaults ask for 20 clips
    // newest first.
    QJsonObject page(int number, const QString& sort = u"uploadCompletedAt,desc"_s, int size = 20);
    // Builds the listing URL with subject.uuid, page, size and sort as query items.
    QUrl pageUrl(const QString& subject, int number, const QString& sort, int size) const;
    TestHttpClient::Headers auth() const { return TestHttpClient::bearer(m_session.accessToken); }

    BackendFixture m_backend;
    BackendFixture::Session m_session;
    // m_subject holds the 45 seeded clips; m_emptySubject has none until the upload slots add
    // some.
    QString m_subject;
    QString m_emptySubject;
    // Ids in the order the control URL returned them, which every ordering check treats as oldest
    // first.
    QStringList m_addedOldestFirst;
};

void DevBackendClipsTest::initTestCase()
{
    QString error;
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    m_session = m_backend.signUp(u"clips@example.com"_s);
    QVERIFY(m_session.isValid());
    m_subject = m_backend.createSubject(m_session, u"Noah"_s);
    m_emptySubject = m_backend.createSubject(m_session, u"Quiet"_s);
    QVERIFY(!m_subject.isEmpty() && !m_emptySubject.isEmpty());

    const auto added = m_backend.http().post(m_backend.control(u"subjects/%1/clips"_s.arg(m_subject)),
        BackendFixture::json({ { "count", 45 }, { "createdAt", qint64(1714557600000) } }));
    QCOMPARE(added.status, 200);
    const QJsonArray clips = added.json().array();
    QCOMPARE(clips.size(), 45);
    // The control answer lists the clips in creation order, so index 0 is the oldest.
    for (const auto& clip : clips)
        m_addedOldestFirst.append(clip.toObject().value("objectUuid").toString());
}

QUrl DevBackendClipsTest::pageUrl(const QString& subject, int number, const QString& sort, int size) const
{
    QUrl url = m_backend.api(u"subject/video/all"_s);
    QUrlQuery query;
    query.addQueryItem(u"subject.uuid"_s, subject);
    query.addQueryItem(u"page"_s, QString::number(number));
    query.addQueryItem(u"size"_s, QString::number(size));
    query.addQueryItem(u"sort"_s, sort);
    url.setQuery(query);
    return url;
}

QJsonObject DevBackendClipsTest::page(int number, const QString& sort, int size)
{
    const auto reply = m_backend.http().get(pageUrl(m_subject, number, sort, size), auth());
    // QTest::qFail records the failure with the body as message, but the calling slot goes on and
    // then reads values from whatever object the reply holds, such as 0.
    if (reply.status != 200)
        QTest::qFail(qPrintable(QString::fromUtf8(reply.body)), __FILE__, __LINE__);
    return reply.json().object();
}

void DevBackendClipsTest::pagesOfTwenty_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("elements");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("last");

    // 45 clips in pages of 20 give 20, 20 and 5; page 3 lies past the end and is empty, not an
    // error, and still reports last.
    QTest::newRow("page 0") << 0 << 20 << true << false;
    QTest::newRow("page 1") << 1 << 20 << false << false;
    QTest::newRow("page 2") << 2 << 5 << false << true;
    QTest::newRow("past the end") << 3 << 0 << false << true;
}

void DevBackendClipsTest::pagesOfTwenty()
{
    QFETCH(int, number);
    QFETCH(int, elements);
    QFETCH(bool, first);
    QFETCH(bool, last);
    const auto reply = m_backend.http().get(pageUrl(m_subject, number, u"uploadCompletedAt,desc"_s, 20), auth());
    QCOMPARE(reply.status, 200);
    // The page keys come in alphabetical order, unlike the other answers in this file.
    QCOMPARE(BackendFixture::keyOrder(reply.body),
        QStringList({ u"first"_s, u"last"_s, u"number"_s, u"numberOfElements"_s, u"s3ContentResponseDtoList"_s,
            u"size"_s, u"totalElements"_s, u"totalPages"_s }));
    const QJsonObject body = reply.json().object();
    QCOMPARE(body.value("first").toBool(), first);
    QCOMPARE(body.value("last").toBool(), last);
    QCOMPARE(body.value("number").toInt(), number);
    QCOMPARE(body.value("numberOfElements").toInt(), elements);
    QCOMPARE(body.value("s3ContentResponseDtoList").toArray().size(), elements);
    QCOMPARE(body.value("size").toInt(), 20);
    QCOMPARE(body.value("totalElements").toInt(), 45);
    // totalPages is 45 divided by 20 rounded up, which is 3.
    QCOMPARE(body.value("totalPages").toInt(), 3);
}

void DevBackendClipsTest::pagesTogetherListEveryClipNewestFirst()
{
    QStringList listed;
    // Pages 0 to 2 together must hold every clip once, in the reverse order of creation.
    for (int number = 0; number < 3; ++number) {
        for (const auto& clip : page(number).value("s3ContentResponseDtoList").toArray())
            listed.append(clip.toObject().value("objectUuid").toString());
    }
    QStringList newestFirst = m_addedOldestFirst;
    // Reversing the creation order gives the newest-first order the default sort must produce.
    std::reverse(newestFirst.begin(), newestFirst.end());
    QCOMPARE(listed, newestFirst);

    const auto reply = m_backend.http().get(pageUrl(m_subject, 0, u"uploadCompletedAt,desc"_s, 20), auth());
    const QJsonObject newest = reply.json().object().value("s3ContentResponseDtoList").toArray().first().toObject();
    QCOMPARE(newest.value("contentType").toString(), u"video/webm"_s);
    QCOMPARE(newest.value("subjectUuid").toString(), m_subject);
    QCOMPARE(
        newest.value("objectName").toString(), m_subject + u'/' + newest.value("objectUuid").toString() + u".webm"_s);
    // The 45th clip: created 44 s after the first, its upload completed a second later.
    QCOMPARE(newest.value("createdAt").toString(), u"2024-05-01T10:00:44.000+0000"_s);
    QCOMPARE(newest.value("uploadCompletedAt").toString(), u"2024-05-01T10:00:45.000+0000"_s);
}

void DevBackendClipsTest::sortAscending()
{
    // Ascending sort with a page size of 5 returns the first five clips created.
    const QJsonArray oldest = page(0, u"uploadCompletedAt,asc"_s, 5).value("s3ContentResponseDtoList").toArray();
    QStringList ids;
    for (const auto& clip : oldest)
        ids.append(clip.toObject().value("objectUuid").toString());
    QCOMPARE(ids, m_addedOldestFirst.mid(0, 5));
}

void DevBackendClipsTest::pageQueryErrors_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorCode");

    // Each row is a raw query; {s} stands for the seeded subject and is filled in by
    // pageQueryErrors.
    QTest::newRow("no subject") << u"page=0&size=20"_s << 400 << 17;
    // A well-formed subject id that this account has no subject for gives 404 with code 20 instead
    // of a 400.
    QTest::newRow("unknown subject") << u"subject.uuid=00000000-0000-4000-8000-000000000000"_s << 404 << 20;
    QTest::newRow("negative page") << u"subject.uuid={s}&page=-1"_s << 400 << 17;
    QTest::newRow("page not a number") << u"subject.uuid={s}&page=two"_s << 400 << 17;
    QTest::newRow("size zero") << u"subject.uuid={s}&size=0"_s << 400 << 17;
    QTest::newRow("size too large") << u"subject.uuid={s}&size=101"_s << 400 << 17;
    QTest::newRow("sort by unknown field") << u"subject.uuid={s}&sort=name,desc"_s << 400 << 17;
    // A sort field carrying extra SQL text is refused as an unknown field, like any other field
    // name.
    QTest::newRow("sort with injected SQL")
        << u"subject.uuid={s}&sort=uploadCompletedAt;DROP TABLE clips,desc"_s << 400 << 17;
    QTest::newRow("sort direction unknown") << u"subject.uuid={s}&sort=uploadCompletedAt,up"_s << 400 << 17;
}

void DevBackendClipsTest::pageQueryErrors()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, errorCode);
    QUrl url = m_backend.api(u"subject/video/all"_s);
    // The fetched query is copied before {s} is replaced with the seeded subject's id.
    url.setQuery(QString(query).replace(u"{s}"_s, m_subject));
    QCOMPARE(
        BackendFixture::errorOf(m_backend.http().get(url, auth())), BackendFixture::expectedError(status, errorCode));
    // After each refused query the listing still counts 45, so no refused row changed or removed
    // anything.
    QCOMPARE(page(0).value("totalElements").toInt(), 45);
}

void DevBackendClipsTest::countsListOnlySubjectsWithClips()
{
    const auto reply = m_backend.http().get(m_backend.api(u"subject/video/count"_s), auth());
    QCOMPARE(reply.status, 200);
    const QJsonArray counts = reply.json().array();
    // Only the seeded subject appears; the second subject, still empty at this point, is left out
    // instead of listed with zero.
    QCOMPARE(counts.size(), 1);
    const QJsonObject entry = counts.first().toObject();
    // The entry has been through QJsonObject, which sorts keys, so this only counts them; the real
    // order is checked on the raw body below.
    QCOMPARE(BackendFixture::keyOrder(QJsonDocument(entry).toJson()).size(), 3);
    const QByteArray countsStart = "[{\"subjectResponseDto\":{\"uuid\":\"";
    // The raw body must open with subjectResponseDto and then the subject's uuid, which fixes the
    // first key of the entry and of the nested subject.
    QVERIFY(reply.body.startsWith(countsStart));
    QCOMPARE(entry.value("subjectResponseDto").toObject(),
        QJsonObject({ { "uuid", m_subject }, { "name", "Noah" }, { "avatarType", "DEFAULT_1" } }));
    QCOMPARE(entry.value("videoCount").toInt(), 45);
    QCOMPARE(entry.value("videoUuids").toArray().size(), 45);
    // videoUuids lists the newest clip first.
    QCOMPARE(entry.value("videoUuids").toArray().first().toString(), m_addedOldestFirst.last());

    // A brand-new account with no subjects gets exactly the text "[]".
    const auto stranger = m_backend.signUp(u"no-clips@example.com"_s);
    QCOMPARE(m_backend.http()
                 .get(m_backend.api(u"subject/video/count"_s), TestHttpClient::bearer(stranger.accessToken))
                 .body,
        QByteArray("[]"));
}

void DevBackendClipsTest::singleClip()
{
    auto& http = m_backend.http();
    const QString clip = m_addedOldestFirst.first();
    // Takes the subject id and the clip id in the path.
    const auto reply = http.get(m_backend.api(u"subject/%1/video/%2"_s.arg(m_subject, clip)), auth());
    QCOMPARE(reply.status, 200);
    QCOMPARE(BackendFixture::keyOrder(reply.body),
        QStringList({ u"objectUuid"_s, u"url"_s, u"contentType"_s, u"createdAt"_s, u"objectName"_s, u"subjectUuid"_s,
            u"uploadCompletedAt"_s }));
    QCOMPARE(reply.json().object().value("objectUuid").toString(), clip);
    // The oldest clip's createdAt is exactly the base time given in initTestCase, at zero seconds.
    QCOMPARE(reply.json().object().value("createdAt").toString(), u"2024-05-01T10:00:00.000+0000"_s);

    // A real clip asked for under a subject it does not belong to gets the same 404 and code 4 as
    // an unknown clip id.
    QCOMPARE(
        BackendFixture::errorOf(http.get(m_backend.api(u"subject/%1/video/%2"_s.arg(m_emptySubject, clip)), auth())),
        BackendFixture::expectedError(404, 4));
    QCOMPARE(BackendFixture::errorOf(http.get(
                 m_backend.api(u"subject/%1/video/00000000-0000-4000-8000-000000000000"_s.arg(m_subject)), auth())),
        BackendFixture::expectedError(404, 4));
}

void DevBackendClipsTest::clipUrlServesAVideo()
{
    auto& http = m_backend.http();
    const QUrl url(page(0).value("s3ContentResponseDtoList").toArray().first().toObject().value("url").toString());
    // Clip URLs are absolute https links to the same backend.
    QCOMPARE(url.scheme(), u"https"_s);
    // A media player streams the URL as it is: no bearer header.
    const auto video = http.get(url);
    QCOMPARE(video.status, 200);
    // The bytes are served with Content-Type video/webm for a player to use.
    QCOMPARE(video.header("Content-Type"), QByteArray("video/webm"));
    QVERIFY(video.body.startsWith(QByteArray("\x1a\x45\xdf\xa3", 4)));
    QVERIFY(video.body.contains("webm"));
    // More than 10000 bytes, so the range requests below have data to cut from.
    QVERIFY(video.body.size() > 10000);

    // Range bounds are inclusive, so bytes 4 to 99 are 96 bytes, answered with 206.
    const auto part = http.get(url, { { "Range", "bytes=4-99" } });
    QCOMPARE(part.status, 206);
    QCOMPARE(part.body, video.body.mid(4, 96));
    // Content-Range ends with the full size of the file after the slash.
    QCOMPARE(part.header("Content-Range"), "bytes 4-99/" + QByteArray::number(video.body.size()));
    // A suffix range asks for the last 10 bytes.
    const auto tail = http.get(url, { { "Range", "bytes=-10" } });
    QCOMPARE(tail.body, video.body.right(10));
    // A start past the end of the file gives 416.
    QCOMPARE(http.get(url, { { "Range", "bytes=999999999-" } }).status, 416);
}

void DevBackendClipsTest::clipUrlIsSigned_data()
{
    QTest::addColumn<QString>("change");
    // Each row spoils one part of a valid clip URL in a different way.
    QTest::newRow("other signature") << u"signature"_s;
    QTest::newRow("later expiry") << u"expires"_s;
    QTest::newRow("other clip") << u"clip"_s;
    QTest::newRow("no query") << u"query"_s;
}

void DevBackendClipsTest::clipUrlIsSigned()
{
    QFETCH(QString, change);
    const QJsonArray clips = page(0).value("s3ContentResponseDtoList").toArray();
    // The first clip of page 0 is the newest one; its signed URL is the one that gets tampered
    // with.
    QUrl url(clips[0].toObject().value("url").toString());
    QUrlQuery query(url);
    if (change == u"signature") {
        QString signature = query.queryItemValue(u"signature"_s);
        // Swapping the first character between A and B guarantees a different signature whatever
        // it was before.
        signature[0] = signature[0] == u'A' ? u'B' : u'A';
        query.removeAllQueryItems(u"signature"_s);
        query.addQueryItem(u"signature"_s, signature);
        url.setQuery(query);
    } else if (change == u"expires") {
        const qint64 expires = query.queryItemValue(u"expires"_s).toLongLong();
        query.removeAllQueryItems(u"expires"_s);
        // Moving the expiry 1000 later without re-signing must invalidate the signature.
        query.addQueryItem(u"expires"_s, QString::number(expires + 1000));
        url.setQuery(query);
    } else if (change == u"clip") {
        // Points the path at the second clip's file while keeping the first clip's query, so a
        // signature cannot be reused for another file.
        url.setPath(u"/media/clips/"_s + clips[1].toObject().value("objectUuid").toString() + u".webm"_s);
    } else {
        // Dropping the query removes both the signature and the expiry.
        url.setQuery(QString());
    }
    // Every tampered URL gets 403 with code 41.
    QCOMPARE(BackendFixture::errorOf(m_backend.http().get(url)), BackendFixture::expectedError(403, 41));
}

void DevBackendClipsTest::uploadedClipServesItsOwnFile()
{
    // 4 + 14 + 500 gives an upload of 518 bytes.
    const QByteArray ownVideo
        = QByteArray("\x1a\x45\xdf\xa3", 4) + QByteArray("own-recording-", 14) + QByteArray(500, 'v');
    // The control URL accepts a multipart upload in the field named file and answers with an array
    // of the added clips.
    const auto added = m_backend.http().postFile(m_backend.control(u"subjects/%1/clips"_s.arg(m_emptySubject)),
        u"file"_s, u"rec.webm"_s, "video/webm", ownVideo);
    QCOMPARE(added.status, 200);
    const QJsonObject clip = added.json().array().first().toObject();
    // The clip's URL serves exactly the uploaded bytes, not generated content.
    QCOMPARE(m_backend.http().get(QUrl(clip.value("url").toString())).body, ownVideo);
    // Deleting the clip takes its file with it.
    QCOMPARE(m_backend.http()
                 .remove(m_backend.api(u"subject/video"_s),
                     BackendFixture::json({ { "objectUuids", QJsonArray { clip.value("objectUuid") } } }), auth())
                 .status,
        200);
    // The clip's file lived in the data directory under clips/ with its id as name, and it is gone
    // after deletion.
    QVERIFY(!QFile::exists(
        m_backend.process().dataDir() + u"/clips/"_s + clip.value("objectUuid").toString() + u".webm"_s));
}

void DevBackendClipsTest::unitUploadsARecording()
{
    auto& http = m_backend.http();
    // 4 + 15 + 900 gives 919 bytes.
    const QByteArray recording
        = QByteArray("\x1a\x45\xdf\xa3", 4) + QByteArray("unit-recording-") + QByteArray(900, 'r');
    // Taken before the upload to bound the server's uploadCompletedAt from below.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const auto uploaded = http.postFile(m_backend.api(u"subject/%1/video"_s.arg(m_emptySubject)), u"file"_s,
        u"motion.webm"_s, "video/webm", recording, auth(), { { u"createdAt"_s, "1714557650000" } });
    QCOMPARE(uploaded.status, 200);
    QCOMPARE(BackendFixture::keyOrder(uploaded.body),
        QStringList({ u"objectUuid"_s, u"url"_s, u"contentType"_s, u"createdAt"_s, u"objectName"_s, u"subjectUuid"_s,
            u"uploadCompletedAt"_s }));
    const QJsonObject clip = uploaded.json().object();
    QCOMPARE(clip.value("subjectUuid").toString(), m_emptySubject);
    QCOMPARE(clip.value("contentType").toString(), u"video/webm"_s);
    QCOMPARE(clip.value("createdAt").toString(), u"2024-05-01T10:00:50.000+0000"_s);
    const QDateTime completed
        = QDateTime::fromString(clip.value("uploadCompletedAt").toString(), u"yyyy-MM-ddTHH:mm:ss.zzz+0000"_s);
    // uploadCompletedAt may lie at most 60 seconds before the local clock reading, which leaves
    // room for clock differences.
    QVERIFY(completed.toMSecsSinceEpoch() - before > -60000);
    QCOMPARE(http.get(QUrl(clip.value("url").toString())).body, recording);
    // It is the subject's newest clip, found like any other.
    const auto single = http.get(
        m_backend.api(u"subject/%1/video/%2"_s.arg(m_emptySubject, clip.value("objectUuid").toString())), auth());
    QCOMPARE(single.status, 200);

    // Without "createdAt" the clip is as old as its upload.
    const auto undated = http.postFile(m_backend.api(u"subject/%1/video"_s.arg(m_emptySubject)), u"file"_s,
        u"motion.webm"_s, "video/webm", recording, auth());
    QCOMPARE(undated.status, 200);
    // Without createdAt the clip's createdAt and uploadCompletedAt are the same value.
    QCOMPARE(undated.json().object().value("createdAt"), undated.json().object().value("uploadCompletedAt"));
}

void DevBackendClipsTest::unitUploadRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // 10 * 1024 * 1024 + 1 is 10485761 bytes, one byte over the limit, refused with 413 and code
    // 42.
    QTest::newRow("over ten megabytes") << u"big"_s << BackendFixture::expectedError(413, 42);
    QTest::newRow("no file field") << u"no file"_s << BackendFixture::expectedError(400, 17);
    QTest::newRow("not multipart") << u"json"_s << BackendFixture::expectedError(400, 17);
    QTest::newRow("createdAt not a number") << u"bad date"_s << BackendFixture::expectedError(400, 17);
    // A subject of another account answers 404 with code 20, as an unknown subject does in
    // pageQueryErrors.
    QTest::newRow("another account's subject") << u"stranger"_s << BackendFixture::expectedError(404, 20);
    QTest::newRow("no session") << u"anonymous"_s << BackendFixture::expectedError(401, 41);
}

void DevBackendClipsTest::unitUploadRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    auto& http = m_backend.http();
    const QUrl url = m_backend.api(u"subject/%1/video"_s.arg(m_emptySubject));
    const QByteArray video = QByteArray("\x1a\x45\xdf\xa3", 4) + QByteArray(100, 'v');
    // Taken before each attempt so the end can show that a refused upload added no clip.
    const int clipsBefore = http.get(pageUrl(m_emptySubject, 0, u"uploadCompletedAt,desc"_s, 20), auth())
                                .json()
                                .object()
                                .value("totalElements")
                                .toInt();
    // Each kind changes one thing: an oversized file, the field named video instead of file, a
    // JSON body, a createdAt that is not a number, another account's token, or no token at all.
    TestHttpClient::Reply reply;
    if (kind == u"big")
        reply = http.postFile(url, u"file"_s, u"a.webm"_s, "video/webm", QByteArray(10 * 1024 * 1024 + 1, 'v'), auth());
    else if (kind == u"no file")
        reply = http.postFile(url, u"video"_s, u"a.webm"_s, "video/webm", video, auth());
    else if (kind == u"json")
        reply = http.post(url, BackendFixture::json({ { "file", "AAAA" } }), auth());
    else if (kind == u"bad date")
        reply
            = http.postFile(url, u"file"_s, u"a.webm"_s, "video/webm", video, auth(), { { u"createdAt"_s, "today" } });
    else if (kind == u"stranger")
        reply = http.postFile(url, u"file"_s, u"a.webm"_s, "video/webm", video,
            TestHttpClient::bearer(m_backend.signUp(u"upload-stranger@example.com"_s).accessToken));
    else
        reply = http.postFile(url, u"file"_s, u"a.webm"_s, "video/webm", video);
    // The expected string was already built by expectedError in the data row.
    QCOMPARE(BackendFixture::errorOf(reply), expected);
    // The subject's clip count is unchanged after every refusal.
    QCOMPARE(http.get(pageUrl(m_emptySubject, 0, u"uploadCompletedAt,desc"_s, 20), auth())
                 .json()
                 .object()
                 .value("totalElements")
                 .toInt(),
        clipsBefore);
}

void DevBackendClipsTest::deleteIsAllOrNothing()
{
    auto& http = m_backend.http();
    const QUrl remove = m_backend.api(u"subject/video"_s);
    // Two real clips plus one id no clip has.
    const QJsonArray withUnknown { m_addedOldestFirst[0], m_addedOldestFirst[1],
        u"00000000-0000-4000-8000-000000000000"_s };
    // One unknown id refuses the whole request with 404 and code 4.
    QCOMPARE(
        BackendFixture::errorOf(http.remove(remove, BackendFixture::json({ { "objectUuids", withUnknown } }), auth())),
        BackendFixture::expectedError(404, 4));
    // Still 45, so the two real clips in the refused list were not deleted either.
    QCOMPARE(page(0).value("totalElements").toInt(), 45);

    // Another account cannot delete them either.
    const auto stranger = m_backend.signUp(u"deleter@example.com"_s);
    // A clip of another account is reported with the same 404 and code 4 as an unknown id.
    QCOMPARE(BackendFixture::errorOf(
                 http.remove(remove, BackendFixture::json({ { "objectUuids", QJsonArray { m_addedOldestFirst[0] } } }),
                     TestHttpClient::bearer(stranger.accessToken))),
        BackendFixture::expectedError(404, 4));

    const QJsonArray three { m_addedOldestFirst[0], m_addedOldestFirst[1], m_addedOldestFirst[2] };
    // Deleting three known clips at once succeeds.
    QCOMPARE(http.remove(remove, BackendFixture::json({ { "objectUuids", three } }), auth()).status, 200);
    // 45 minus 3 leaves 42.
    QCOMPARE(page(0).value("totalElements").toInt(), 42);
    const QJsonArray counts = http.get(m_backend.api(u"subject/video/count"_s), auth()).json().array();
    QCOMPARE(counts.first().toObject().value("videoCount").toInt(), 42);
    // The deleted clips leave the subject's videoUuids as well as its count.
    QVERIFY(!counts.first().toObject().value("videoUuids").toArray().contains(m_addedOldestFirst[0]));
}

// Generates main without a GUI application object; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(DevBackendClipsTest)
#include "DevBackendClipsTest.moc"
