/*
 * Drives the recordings view model from the real service registry against a running development
 * backend. The subjects repository is wrapped so that each page request is counted and can be made
 * to fail. Each test signs in a fresh account through RecordsAccount, stores clips through its
 * control calls and builds the model once with model(). It then polls the model's screen state
 * with qWaitFor until the state settles, and checks that state, the emitted signals, the captured
 * errors, the error log lines and the requests the backend recorded. A few cases check the clip
 * date formatting and the tile map without the backend.
 */
#include "ForwardingSubjectsRepository.h"
#include "LogCapture.h"
#include "RecordsAccount.h"

#include "backend/push/FcmMessage.h"
#include "backend/push/NotificationsService.h"
#include "backend/repository/SubjectsRepository.h"
#include "features/records/ClipDateTime.h"
#include "features/records/RecordsViewmodel.h"
#include "ui/dialogs/ErrorMessage.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Upper bound in milliseconds for each qWaitFor poll on backend-driven state; if a condition is
// not met within it, the wait returns false and the test fails.
constexpr int kWaitMs = 15000;
using Kind = RecordsScreenState::Kind;

// Ids in list order, so comparisons check order as well as membership.
QStringList idsOf(const QList<Content>& clips)
{
    QStringList ids;
    for (const Content& clip : clips)
        ids.append(clip.objectUuid);
    return ids;
}

// The same for the JSON clips the control calls return; a clip without objectUuid adds an empty
// string.
QStringList idsOf(const QJsonArray& clips)
{
    QStringList ids;
    for (const QJsonValue& clip : clips)
        ids.append(clip.toObject().value(QStringLiteral("objectUuid")).toString());
    return ids;
}

// The subjects repository of the station with every page request counted, and failing on demand.
class CountingSubjects : public ForwardingSubjectsRepository {
public:
    using ForwardingSubjectsRepository::ForwardingSubjectsRepository;
    // The call is counted before anything else, so a refused page still counts as one request;
    // with failPages set, the call returns an AppException failure and never reaches the backend.
    QCoro::Task<Result<QList<Content>>> getSubjectVideos(QString id, int page) override
    {
        ++pageRequests;
        if (failPages)
            co_return Result<QList<Content>>::failure(std::make_shared<AppException>(QStringLiteral("page refused")));
        co_return co_await ForwardingSubjectsRepository::getSubjectVideos(id, page);
    }

    // Calls of getSubjectVideos made by the model, refused ones included.
    int pageRequests = 0;
    // While true, every page call fails; tests switch it between steps.
    bool failPages = false;
};

} // namespace

// The recordings view model as the dialog drives it, against the development backend over HTTPS
// with clips the test control stores. Each test has an account of its own.
class RecordsViewmodelTest : public QObject {
    Q_OBJECT
private:
    RecordsAccount m_account;
    // Held as a QPointer so cleanup can tell whether this test built a model; it turns null if the
    // model object is destroyed.
    QPointer<RecordsViewmodel> m_model;
    // Wrapper over the registry's subjects repository, handed to the model so tests can read and
    // steer its page calls.
    std::shared_ptr<CountingSubjects> m_subjects;
    // Every error signal of the model in order; init empties it.
    QList<AppError> m_errors;

    // Uses the registry's services except subjects, which go through a fresh CountingSubjects that
    // forwards to the registered repository. The error connection is made after construction, so
    // only errors emitted after the constructor returns land in m_errors.
    RecordsViewmodel& model()
    {
        auto& registry = ServiceRegistry::instance();
        m_subjects = std::make_shared<CountingSubjects>(registry.getShared<SubjectsRepository>());
        RecordsViewmodel::Services services = RecordsViewmodel::Services::fromRegistry();
        services.subjects = m_subjects;
        m_model = new RecordsViewmodel(services);
        connect(m_model, &BaseViewModel::error, this, [this](const AppError& error) { m_errors.append(error); });
        return *m_model;
    }
    // Valid only after model(), since m_model is dereferenced without a check.
    const RecordsScreenState& state() const { return m_model->screenState(); }
    // Both the first-load flag and the load-more flag must be off; checking only one would let a
    // wait end in the middle of a page load.
    bool settled() const { return !m_model->loading() && !m_model->isLoadingMore(); }
    // Waits for the clips state of the subject with `loaded` clips, nothing loading.
    bool showsClips(int loaded)
    {
        // The lambda captures by reference and reads state() again on each poll; it returns false
        // on timeout, which callers turn into a QVERIFY failure.
        return QTest::qWaitFor(
            [&] { return settled() && state().kind == Kind::SubjectVideosState && state().videos.size() == loaded; },
            kWaitMs);
    }
    // Page requests the backend recorded since the last clearRequests, matched by method and path
    // end.
    QList<QJsonObject> pageRequests()
    {
        return m_account.requests(QStringLiteral("GET"), QStringLiteral("subject/video/all"));
    }
    // The page query parameter as text, e.g. "0" for the first page; empty if the request had no
    // query or no page.
    static QString pageOf(const QJsonObject& request)
    {
        return request.value(QStringLiteral("query")).toObject().value(QStringLiteral("page")).toString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_account.start()); }
    void cleanupTestCase() { QVERIFY(m_account.stop()); }
    // Each test starts signed in with an empty request log and error list, so request and error
    // counts belong to that test alone.
    void init()
    {
        QVERIFY(m_account.signIn());
        m_account.clearRequests();
        m_errors.clear();
    }
    void cleanup()
    {
        // The captured logs are printed only for a failed test.
        if (QTest::currentTestFailed())
            m_account.logs().print(300);
        if (m_model)
            m_model->dispose();
        // Lets the event loop run briefly after dispose before signing out.
        QTest::qWait(50);
        m_account.signOut();
    }

    // One subject with 45 clips: its clips at once, no back target; the list's end asks pages 1
    // and 2 with the exact query; then there is no more.
    void oneSubjectPagesToTheEnd()
    {
        const QString subject = m_account.subject(QStringLiteral("Mia"));
        const QStringList added = idsOf(m_account.addClips(subject, 45));
        RecordsViewmodel& records = model();
        // With a single subject the model shows its clips directly, with no list to go back to;
        // the first page holds 20 of the 45.
        QVERIFY(showsClips(20));
        QCOMPARE(state().canGoBack, false);
        QCOMPARE(state().subject.uuid, subject);
        QCOMPARE(state().hasMore, true);
        // Pages of 20: 20 clips, then 40, then the last 5 with hasMore false.
        records.loadMore();
        QVERIFY(showsClips(40));
        QCOMPARE(state().hasMore, true);
        records.loadMore();
        QVERIFY(showsClips(45));
        QCOMPARE(state().hasMore, false);
        // A loadMore past the end must send nothing; the wait gives a stray request time to show
        // up in the count below.
        records.loadMore();
        QTest::qWait(300);
        // The model lists the newest clip first, so the expected order is the stored order
        // reversed.
        QStringList newestFirst = added;
        std::reverse(newestFirst.begin(), newestFirst.end());
        QCOMPARE(idsOf(state().videos), newestFirst);
        const auto pages = pageRequests();
        // Three page calls, for pages 0, 1 and 2; the fourth loadMore added none.
        QCOMPARE(pages.size(), 3);
        for (int page = 0; page < 3; ++page) {
            const QJsonObject wanted = RecordsAccount::pageQuery(subject, page);
            QCOMPARE(pages[page].value(QStringLiteral("query")).toObject(), wanted);
        }
        QVERIFY(m_errors.isEmpty());
    }

    // Two subjects: the list with both counts; a pick shows its clips with a back target; back
    // returns to the list; the ticks go with the switch.
    void twoSubjectsListPickAndBack()
    {
        const QString mia = m_account.subject(QStringLiteral("Mia"));
        const QString leo = m_account.subject(QStringLiteral("Leo"));
        m_account.addClips(mia, 3);
        m_account.addClips(leo, 25);
        RecordsViewmodel& records = model();
        // With two subjects the model first shows the count list, and asks for no page until a
        // subject is picked.
        QVERIFY(QTest::qWaitFor([&] { return settled() && state().kind == Kind::SubjectsListState; }, kWaitMs));
        QCOMPARE(state().canGoBack, false);
        QMap<QString, int> counts;
        for (const SubjectVideoCount& count : state().subjects)
            counts.insert(count.subjectResponseDto.uuid, count.videoCount);
        QCOMPARE(counts, (QMap<QString, int> { { mia, 3 }, { leo, 25 } }));
        QCOMPARE(m_subjects->pageRequests, 0);

        // 25 clips give a first page of 20 with more to come; canGoBack is true because the list
        // is the back target.
        records.selectSubject(leo);
        QVERIFY(showsClips(20));
        QCOMPARE(state().subject.uuid, leo);
        QCOMPARE(state().canGoBack, true);
        QCOMPARE(state().hasMore, true);
        // One tick gives one selected clip.
        records.changeSelected(state().videos.first().objectUuid);
        QCOMPARE(state().selectedVideos.size(), 1);

        // An empty id returns to the list at once, as the immediate compare shows, and drops the
        // ticks.
        records.selectSubject(QString());
        QCOMPARE(state().kind, Kind::SubjectsListState);
        QVERIFY(records.selectedVideos().isEmpty());
        // 3 clips fit on one page, so hasMore is false, and the other subject's tick does not come
        // back.
        records.selectSubject(mia);
        QVERIFY(showsClips(3));
        QCOMPARE(state().hasMore, false);
        QVERIFY(state().selectedVideos.isEmpty());
    }

    // Opened from a clip notification: the player's link comes first, the subject's clips once the
    // counts are in; an unknown clip gives the error and no link.
    void openedFromANotification_data()
    {
        QTest::addColumn<bool>("knownClip");
        QTest::newRow("a clip of the subject") << true;
        QTest::newRow("an unknown clip id") << false;
    }
    void openedFromANotification()
    {
        QFETCH(bool, knownClip);
        const QString mia = m_account.subject(QStringLiteral("Mia"));
        const QString leo = m_account.subject(QStringLiteral("Leo"));
        m_account.addClips(mia, 4);
        const QJsonArray leoClips = m_account.addClips(leo, 2);
        // The known case uses the last stored clip of the second subject; the other uses an id
        // that no stored clip has.
        const QString clip
            = knownClip ? idsOf(leoClips).last() : QStringLiteral("00000000-0000-4000-8000-000000000000");
        RecordsViewmodel& records = model();
        QStringList order;
        QStringList urls;
        // order records whether the play link came before the first non-empty clips state; the
        // clips entry is added at most once.
        connect(&records, &RecordsViewmodel::videoToPlay, this, [&](const QString& url) {
            urls.append(url);
            order.append(QStringLiteral("play"));
        });
        connect(&records, &RecordsViewmodel::screenStateChanged, this, [&] {
            if (state().kind == Kind::SubjectVideosState && !state().videos.isEmpty()
                && !order.contains(QStringLiteral("clips")))
                order.append(QStringLiteral("clips"));
        });
        // open names the subject and the clip directly; the subject still shows with canGoBack
        // true, as it would from the list.
        records.open(leo, clip);
        QVERIFY(showsClips(2));
        QCOMPARE(state().subject.uuid, leo);
        QCOMPARE(state().canGoBack, true);
        if (knownClip) {
            // Exactly one link, containing the clip id, emitted before the clips appeared.
            QVERIFY(QTest::qWaitFor([&] { return !urls.isEmpty(); }, kWaitMs));
            QCOMPARE(urls.size(), 1);
            QVERIFY(urls.first().contains(clip));
            QCOMPARE(order.first(), QStringLiteral("play"));
            QVERIFY(m_errors.isEmpty());
        } else {
            QVERIFY(QTest::qWaitFor([&] { return !m_errors.isEmpty(); }, kWaitMs));
            // Extra time so that a late link would still be caught by the check below.
            QTest::qWait(200);
            QVERIFY(urls.isEmpty());
            // Exactly one error log entry with the model's message for a failed clip load.
            QCOMPARE(
                m_account.logs().count(LogLevel::error, QStringLiteral("Unable to load video to open s due to: ")), 1);
        }
    }

    // A new clip's push while the dialog is open: the counts and the subject's first page are
    // replaced (the newest 20, not appended).
    void aNewClipReloadsCountsAndFirstPage()
    {
        const QString subject = m_account.subject(QStringLiteral("Mia"));
        m_account.addClips(subject, 30);
        RecordsViewmodel& records = model();
        // All 30 clips are loaded over two pages, so the reload below has to shrink the list back
        // to one page.
        QVERIFY(showsClips(20));
        records.loadMore();
        QVERIFY(showsClips(30));
        // With these arguments addClips puts the new clip first in the listing, as the wait below
        // expects; the request log is cleared after it, so only the push's requests are counted.
        const QString newest = idsOf(m_account.addClips(subject, 1, true, 0)).first();
        m_account.clearRequests();
        // The push for this subject makes the model reload; the wait ends only when the new clip
        // heads a settled list.
        m_account.station().get<NotificationsService>().publish(FcmMessage::videoUploaded(subject));
        QVERIFY(QTest::qWaitFor(
            [&] { return settled() && !state().videos.isEmpty() && state().videos.first().objectUuid == newest; },
            kWaitMs));
        // The list is replaced, not appended: 20 clips, and the count goes from 30 to 31.
        QCOMPARE(state().videos.size(), 20);
        QCOMPARE(records.videoCounts()->first().videoCount, 31);
        QCOMPARE(state().hasMore, true);
        // One count request and one page request, for page 0.
        QCOMPARE(m_account.requests(QStringLiteral("GET"), QStringLiteral("subject/video/count")).size(), 1);
        const auto pages = pageRequests();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pageOf(pages.first()), QStringLiteral("0"));
    }

    // Deleting ticked clips: reloaded, ticks cleared. A refused delete (one clip went meanwhile)
    // keeps the list and the ticks and shows the backend's reason; it can be tried again.
    void deletingTickedClips_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("three ticked clips") << false;
        QTest::newRow("refused by the backend") << true;
    }
    void deletingTickedClips()
    {
        QFETCH(bool, refused);
        const QString subject = m_account.subject(QStringLiteral("Mia"));
        m_account.addClips(subject, 8);
        RecordsViewmodel& records = model();
        QVERIFY(showsClips(8));
        const QStringList before = idsOf(state().videos);
        // Ticks the 2nd, 3rd and 6th clips; the selection must list them in the same order.
        const QStringList ticked { before[1], before[2], before[5] };
        for (const QString& id : ticked)
            records.changeSelected(id);
        QCOMPARE(idsOf(state().selectedVideos), ticked);
        if (refused)
            QCOMPARE(m_account.deleteElsewhere({ ticked[1] }), 200);
        // Cleared so that the count-request check below sees only the delete's effects.
        m_account.clearRequests();
        records.deleteSelectedVideos();
        if (refused) {
            // Waits for the error and a settled model; the list and the ticks stay as they were
            // before the delete.
            QVERIFY(QTest::qWaitFor([&] { return !m_errors.isEmpty() && settled(); }, kWaitMs));
            QCOMPARE(idsOf(state().videos), before);
            QCOMPARE(idsOf(state().selectedVideos), ticked);
            QCOMPARE(
                m_account.logs().count(LogLevel::error, QStringLiteral("Unable to delete selected videos due to: ")),
                1);
            // The exception must give a non-empty user message.
            const QString shown = errorMessage(*m_errors.last().exception());
            QVERIFY2(!shown.isEmpty(), "the reason is shown");
            // A refused delete reloads no counts.
            QVERIFY(m_account.requests(QStringLiteral("GET"), QStringLiteral("subject/video/count")).isEmpty());
            // Untick the clip that is gone and try again.
            records.changeSelected(ticked[1]);
            records.deleteSelectedVideos();
            QVERIFY(showsClips(5));
        } else {
            // 8 - 3 = 5 clips, ticks cleared, and the count reloaded to 5.
            QVERIFY(showsClips(5));
            QVERIFY(state().selectedVideos.isEmpty());
            QCOMPARE(records.videoCounts()->first().videoCount, 5);
            for (const QString& id : ticked)
                QVERIFY(!idsOf(state().videos).contains(id));
            QVERIFY(m_errors.isEmpty());
        }
    }

    // A clip uploaded between two pages shifts them: nothing is listed twice and every older clip
    // is still reached.
    void aClipBetweenTwoPages()
    {
        const QString subject = m_account.subject(QStringLiteral("Mia"));
        const QStringList older = idsOf(m_account.addClips(subject, 45));
        RecordsViewmodel& records = model();
        QVERIFY(showsClips(20));
        // A new clip stored after page 0 was fetched shifts every later page on the backend by
        // one.
        m_account.addClips(subject, 1, true, 0);
        // At most five more loads. Each load waits until the list grows or hasMore turns false, so
        // a load that adds nothing cannot hang the loop.
        for (int i = 0; i < 5 && state().hasMore; ++i) {
            const int loaded = int(state().videos.size());
            records.loadMore();
            QVERIFY(QTest::qWaitFor(
                [&] { return settled() && (state().videos.size() > loaded || !state().hasMore); }, kWaitMs));
        }
        QVERIFY(!state().hasMore);
        const QStringList listed = idsOf(state().videos);
        // The set is as large as the list only if no id appears twice.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
        // Every one of the 45 older clips must be reached despite the shift.
        for (const QString& id : older)
            QVERIFY2(listed.contains(id), qPrintable(id));
        QStringList pages;
        for (const QJsonObject& request : pageRequests())
            pages.append(pageOf(request));
        // 46 clips at 20 per page need exactly three pages: 20 + 20 + 6.
        QCOMPARE(pages, (QStringList { "0", "1", "2" }));
    }

    // A first page that fails is asked once, however the state changes afterwards; a new selection
    // asks again.
    void aFailingFirstPageIsAskedOnce()
    {
        const QString mia = m_account.subject(QStringLiteral("Mia"));
        const QString leo = m_account.subject(QStringLiteral("Leo"));
        m_account.addClips(mia, 3);
        m_account.addClips(leo, 3);
        RecordsViewmodel& records = model();
        // Set before the pick; with two subjects the list loads without any page call.
        m_subjects->failPages = true;
        QVERIFY(QTest::qWaitFor([&] { return settled() && state().kind == Kind::SubjectsListState; }, kWaitMs));
        // The pick fails once; the wait ends at the first error.
        records.selectSubject(mia);
        QVERIFY(QTest::qWaitFor([&] { return !m_errors.isEmpty() && settled(); }, kWaitMs));
        // Changes of state afterwards: ticks, and the counts loaded again (loading on and off).
        records.changeSelected(QStringLiteral("nothing"));
        m_account.station().get<NotificationsService>().publish(FcmMessage::videoUploaded(QString()));
        // At least two count requests: the first load and the push's reload.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_account.requests(QStringLiteral("GET"), QStringLiteral("subject/video/count")).size() >= 2;
            },
            kWaitMs));
        // More time for any retry those state changes might start, before counting.
        QTest::qWait(500);
        // Still one page call, one error and one log line.
        QCOMPARE(m_subjects->pageRequests, 1);
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(m_account.logs().count(LogLevel::error, QStringLiteral("Unable to load subject videos due to: ")), 1);
        m_subjects->failPages = false;
        // Going back and picking again is a new selection, which asks for the page again and now
        // succeeds.
        records.selectSubject(QString());
        records.selectSubject(mia);
        QVERIFY(showsClips(3));
        QCOMPARE(m_subjects->pageRequests, 2);
    }

    // The tiles' date and time: the skeletons in the chosen language; anything unreadable gives
    // two empty texts.
    void clipDateAndTime_data()
    {
        // The readable rows carry milliseconds and a numeric offset; year is the text the date
        // must contain in that language's digits.
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("year");
        QTest::newRow("english") << "2024-05-01T10:20:30.123+0000"
                                 << "en" << true << "2024";
        QTest::newRow("german") << "2024-05-01T10:20:30.123+0000"
                                << "de" << true << "2024";
        QTest::newRow("arabic digits") << "2024-05-01T10:20:30.123+0000"
                                       << "ar" << true << "٢٠٢٤";
        QTest::newRow("no milliseconds") << "2024-05-01T10:20:30+0000"
                                         << "en" << false << "";
        QTest::newRow("not a date") << "yesterday"
                                    << "en" << false << "";
        QTest::newRow("empty") << ""
                               << "en" << false << "";
    }
    void clipDateAndTime()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, language);
        QFETCH(bool, readable);
        QFETCH(QString, year);
        const ClipDateTime when = ClipDateTime::of(createdAt, language);
        // Date and time are either both set or both empty.
        QCOMPARE(!when.date.isEmpty(), readable);
        QCOMPARE(!when.time.isEmpty(), readable);
        if (readable)
            QVERIFY2(when.date.contains(year), qPrintable(when.date));
    }

    // An unreadable createdAt from the backend shows the tile without date and time.
    void anUnreadableCreatedAtGivesEmptyTexts()
    {
        Content clip;
        clip.objectUuid = QStringLiteral("clip");
        clip.url = QStringLiteral("https://example.invalid/clip.webm");
        // A day-first text is not accepted, so both tile texts are empty.
        clip.createdAt = QStringLiteral("01.05.2024 10:20");
        const QVariantMap map = RecordsScreenState::clipMap(clip, QStringLiteral("en"));
        QCOMPARE(map.value(QStringLiteral("date")).toString(), QString());
        QCOMPARE(map.value(QStringLiteral("time")).toString(), QString());
        // The same clip with a readable value gets a date, so the empty texts above come from the
        // value alone.
        clip.createdAt = QStringLiteral("2024-05-01T10:20:30.123+0000");
        QVERIFY(!RecordsScreenState::clipMap(clip, QStringLiteral("en"))
                     .value(QStringLiteral("date"))
                     .toString()
                     .isEmpty());
    }
};

QTEST_MAIN(RecordsViewmodelTest)
#include "RecordsViewmodelTest.moc"
