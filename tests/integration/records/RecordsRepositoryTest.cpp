/*
 * Checks the subjects repository's clip calls (counts, paged listings, single clips and deletion)
 * against the development backend over HTTPS. Each test signs in to a new account, makes subjects
 * and clips through the test control, and calls the repository through the station's services,
 * waiting synchronously with QCoro. Results are compared with the clips the control reported
 * creating. The backend's request journal, cleared in `init`, shows how many calls the repository
 * made and with what query, body and headers.
 */
#include "RecordsAccount.h"

#include "backend/repository/SubjectsRepository.h"

#include <QCoroTask>
#include <QtTest>

// The subjects repository's clip calls against the development backend over HTTPS, with clips the
// test control stores (its sample video).
class RecordsRepositoryTest : public QObject {
    Q_OBJECT
private:
    RecordsAccount m_account;

    // The station is recreated on every sign-in, so the repository is looked up on each call and
    // never kept.
    SubjectsRepository& repository() { return m_account.station().get<SubjectsRepository>(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_account.start()); }
    void cleanupTestCase() { QVERIFY(m_account.stop()); }
    void init()
    {
        QVERIFY(m_account.signIn());
        m_account.clearRequests();
    }
    void cleanup() { m_account.signOut(); }

    // One count per subject that has clips, with their ids.
    void countsNameEachSubjectWithClips_data()
    {
        QTest::addColumn<QList<int>>("clipsPerSubject");
        QTest::newRow("one subject, three clips") << QList<int> { 3 };
        // A subject without clips is created but left out of the expected map, so the counts here
        // must name 2 subjects, not 3.
        QTest::newRow("two subjects and one without clips") << QList<int> { 2, 0, 5 };
        // With no clips at all the expected map is empty and the counts list must be empty too.
        QTest::newRow("no clips at all") << QList<int> { 0 };
    }
    void countsNameEachSubjectWithClips()
    {
        QFETCH(QList<int>, clipsPerSubject);
        QMap<QString, QStringList> expected;
        for (int i = 0; i < clipsPerSubject.size(); ++i) {
            const QString subject = m_account.subject(QStringLiteral("Child %1").arg(i));
            if (clipsPerSubject[i] == 0)
                continue;
            for (const QJsonValue& clip : m_account.addClips(subject, clipsPerSubject[i]))
                expected[subject].append(clip.toObject().value(QStringLiteral("objectUuid")).toString());
        }
        const auto counts = QCoro::waitFor(repository().getVideoCounts());
        QVERIFY2(counts.isSuccess(), qPrintable(counts.exceptionText()));
        QCOMPARE(counts.value()->size(), expected.size());
        for (const SubjectVideoCount& count : *counts.value()) {
            const QString subject = count.subjectResponseDto.uuid;
            QVERIFY(expected.contains(subject));
            QCOMPARE(count.videoCount, expected[subject].size());
            QStringList ids = count.videoUuids;
            // Both lists are sorted before comparing, because only the set of ids is asserted, not
            // their order.
            ids.sort();
            QStringList wanted = expected[subject];
            wanted.sort();
            QCOMPARE(ids, wanted);
        }
        const auto calls = m_account.requests(QStringLiteral("GET"), QStringLiteral("subject/video/count"));
        QCOMPARE(calls.size(), 1);
        // The journal shows the authorization value as "***", so this checks only that a header
        // was sent.
        QCOMPARE(calls[0].value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")).toString(),
            QStringLiteral("***"));
    }

    // Pages of 20, newest upload first, asked with the exact query; past the end a page is empty.
    void pagesComeNewestFirstWithTheQuery()
    {
        const QString subject = m_account.subject(QStringLiteral("Mia"));
        const QJsonArray added = m_account.addClips(subject, 45);
        QCOMPARE(added.size(), 45);
        // The journal is cleared again after the clips are added, so only the listing calls below
        // are counted.
        m_account.clearRequests();
        QStringList listed;
        // 45 clips in pages of 20 give 20, 20 and 5, and a fourth page past the end must be empty.
        const QList<int> sizes { 20, 20, 5, 0 };
        for (int page = 0; page < sizes.size(); ++page) {
            const auto clips = QCoro::waitFor(repository().getSubjectVideos(subject, page));
            QVERIFY2(clips.isSuccess(), qPrintable(clips.exceptionText()));
            QCOMPARE(clips.value()->size(), sizes[page]);
            for (const Content& clip : *clips.value())
                listed.append(clip.objectUuid);
        }
        // The test control stores them oldest first: the listing is that order reversed.
        QStringList newestFirst;
        for (const QJsonValue& clip : added)
            newestFirst.prepend(clip.toObject().value(QStringLiteral("objectUuid")).toString());
        QCOMPARE(listed, newestFirst);

        const auto calls = m_account.requests(QStringLiteral("GET"), QStringLiteral("subject/video/all"));
        // One journal entry is expected for each page asked for, including the empty fourth one,
        // and each query must match pageQuery exactly, page number included.
        QCOMPARE(calls.size(), sizes.size());
        for (int page = 0; page < calls.size(); ++page) {
            const QJsonObject query = calls[page].value(QStringLiteral("query")).toObject();
            const QJsonObject wanted = RecordsAccount::pageQuery(subject, page);
            QCOMPARE(query, wanted);
        }
    }

    void oneClipByItsIds_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("a clip of the subject") << true;
        QTest::newRow("an unknown clip id") << false;
    }
    void oneClipByItsIds()
    {
        QFETCH(bool, known);
        const QString subject = m_account.subject(QStringLiteral("Leo"));
        // Index 0 is the oldest of the two clips added.
        const QJsonObject added = m_account.addClips(subject, 2).at(0).toObject();
        const QString id = known ? added.value(QStringLiteral("objectUuid")).toString()
                                 : QStringLiteral("00000000-0000-4000-8000-000000000000");
        const auto clip = QCoro::waitFor(repository().getVideo(subject, id));
        QCOMPARE(clip.isSuccess(), known);
        if (known) {
            QCOMPARE(clip.value()->objectUuid, id);
            QVERIFY(clip.value()->url.contains(id));
            // The clip's createdAt must equal the string the control reported for that clip.
            QCOMPARE(clip.value()->createdAt.value(), added.value(QStringLiteral("createdAt")).toString());
        }
    }

    // Deleting several at once; one unknown id refuses the whole request and nothing goes.
    void deletingClips_data()
    {
        QTest::addColumn<bool>("withUnknown");
        QTest::addColumn<int>("left");
        QTest::newRow("two of five") << false << 3;
        QTest::newRow("two of five and an unknown id") << true << 5;
    }
    void deletingClips()
    {
        QFETCH(bool, withUnknown);
        QFETCH(int, left);
        const QString subject = m_account.subject(QStringLiteral("Ava"));
        const QJsonArray added = m_account.addClips(subject, 5);
        // The clips at positions 0 and 3 of the five are chosen for deletion.
        QStringList ids { added.at(0).toObject().value(QStringLiteral("objectUuid")).toString(),
            added.at(3).toObject().value(QStringLiteral("objectUuid")).toString() };
        if (withUnknown)
            ids.append(QStringLiteral("00000000-0000-4000-8000-000000000000"));
        const auto deleted = QCoro::waitFor(repository().deleteVideos(ids));
        // With an unknown id present the call fails as a whole, so the count below stays at 5
        // rather than 3.
        QCOMPARE(deleted.isSuccess(), !withUnknown);
        const auto counts = QCoro::waitFor(repository().getVideoCounts());
        QVERIFY(counts.isSuccess());
        QCOMPARE(counts.value()->size(), 1);
        QCOMPARE(counts.value()->first().videoCount, left);
        const auto calls = m_account.requests(QStringLiteral("DELETE"), QStringLiteral("subject/video"));
        QCOMPARE(calls.size(), 1);
        // The request body must carry the ids exactly as passed, the unknown one included, in a
        // single DELETE.
        QCOMPARE(calls[0].value(QStringLiteral("body")).toObject().value(QStringLiteral("objectUuids")).toArray(),
            QJsonArray::fromStringList(ids));
    }
};

QTEST_MAIN(RecordsRepositoryTest)
#include "RecordsRepositoryTest.moc"
