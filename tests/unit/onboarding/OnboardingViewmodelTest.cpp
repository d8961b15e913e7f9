#include "FakeRepositories.h"
#include "LogCapture.h"

#include "core/ServiceRegistry.h"
#include "features/onboarding/OnboardingViewmodel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <qcorotimer.h>

namespace {

// Holds the write of the flag until the test lets it go on, as a slow disk would.
class SlowUserRepository : public FakeUserRepository {
public:
    using FakeUserRepository::FakeUserRepository;
    QCoro::Task<Result<void>> setHasFinishedOnboarding() override
    {
        // Held until the gate's timer fires. QCoro's own timer awaiter, not the timeout signal: a
        // signal awaiter binds the signal's private argument to a null reference.
        co_await gate;
        co_return co_await FakeUserRepository::setHasFinishedOnboarding();
    }
    QTimer gate;
};

// "next", "previous", or "swipe N" (the pager showing page N).
void apply(OnboardingViewmodel& viewModel, const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step == QLatin1String("next"))
            viewModel.nextPage();
        else if (step == QLatin1String("previous"))
            viewModel.previousPage();
        else if (step.startsWith(QLatin1String("swipe ")))
            viewModel.setCurrentPage(step.mid(6).toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

class OnboardingViewmodelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ServiceRegistry::instance().reset(); }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void pageFollowsPagerAndNext_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("lastPage");
        QTest::addColumn<int>("changes");
        QTest::newRow("starts on the first page") << QStringList {} << 0 << false << 0;
        QTest::newRow("next") << QStringList { "next" } << 1 << false << 1;
        QTest::newRow("next twice reaches the last page") << QStringList { "next", "next" } << 2 << true << 2;
        QTest::newRow("next on the last page stays") << QStringList { "next", "next", "next" } << 2 << true << 2;
        QTest::newRow("swipe to the last page") << QStringList { "swipe 2" } << 2 << true << 1;
        QTest::newRow("next after a swipe") << QStringList { "swipe 1", "next" } << 2 << true << 2;
        QTest::newRow("swipe back after next") << QStringList { "next", "next", "swipe 1" } << 1 << false << 3;
        QTest::newRow("previous") << QStringList { "next", "previous" } << 0 << false << 2;
        QTest::newRow("previous on the first page stays") << QStringList { "previous" } << 0 << false << 0;
        QTest::newRow("swipe to the page shown changes nothing") << QStringList { "swipe 0" } << 0 << false << 0;
        QTest::newRow("no page beyond the last") << QStringList { "swipe 3" } << 0 << false << 0;
    }
    void pageFollowsPagerAndNext()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, page);
        QFETCH(bool, lastPage);
        QFETCH(int, changes);
        CallLog calls;
        OnboardingViewmodel viewModel(std::make_shared<FakeUserRepository>(calls));
        QSignalSpy changed(&viewModel, &OnboardingViewmodel::currentPageChanged);

        apply(viewModel, steps);

        QCOMPARE(viewModel.currentPage(), page);
        QCOMPARE(viewModel.onLastPage(), lastPage);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(viewModel.pageCount(), 3);
        // Turning pages stores nothing.
        QVERIFY(calls.steps.isEmpty());
    }

    // Skipping on the first page and Get started on the last both store the flag and go to the
    // sign-in choice; a second press (Return held down) does neither again.
    void finishStoresTheFlagAndGoesToSignIn_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("skip on the first page") << QStringList {};
        QTest::newRow("get started on the last page") << QStringList { "next", "next" };
    }
    void finishStoresTheFlagAndGoesToSignIn()
    {
        QFETCH(QStringList, steps);
        CallLog calls;
        OnboardingViewmodel viewModel(std::make_shared<FakeUserRepository>(calls));
        QSignalSpy navigated(&viewModel, &OnboardingViewmodel::navigateEvent);
        apply(viewModel, steps);

        viewModel.finishTutorial();
        viewModel.finishTutorial();

        QCOMPARE(navigated.count(), 1);
        QCOMPARE(navigated.first().first().toString(), QStringLiteral("/auth"));
        QTRY_COMPARE(calls.steps, QStringList { QStringLiteral("setHasFinishedOnboarding") });
        QVERIFY(!viewModel.loading());
    }

    // The user goes on at once; the write ends on its own, even after the screen is gone.
    void finishDoesNotWaitForTheFlag()
    {
        CallLog calls;
        auto users = std::make_shared<SlowUserRepository>(calls);
        users->gate.setSingleShot(true);
        users->gate.start(std::chrono::hours(1));
        QPointer<OnboardingViewmodel> viewModel = new OnboardingViewmodel(users);
        QSignalSpy navigated(viewModel.data(), &OnboardingViewmodel::navigateEvent);

        viewModel->finishTutorial();
        QCOMPARE(navigated.count(), 1);
        QVERIFY(calls.steps.isEmpty());
        viewModel->dispose();
        QTRY_VERIFY(viewModel.isNull());

        users->gate.start(0);
        QTRY_COMPARE(calls.steps, QStringList { QStringLiteral("setHasFinishedOnboarding") });
    }

    // A flag that cannot be written is logged; the user still goes on.
    void failedWriteIsLoggedAndTheUserGoesOn()
    {
        LogCapture logs;
        CallLog calls;
        calls.failing << QStringLiteral("setHasFinishedOnboarding");
        OnboardingViewmodel viewModel(std::make_shared<FakeUserRepository>(calls));
        QSignalSpy navigated(&viewModel, &OnboardingViewmodel::navigateEvent);

        viewModel.finishTutorial();

        QCOMPARE(navigated.count(), 1);
        QTRY_COMPARE(logs.count(LogLevel::error, QStringLiteral("Storing finished onboarding failed: ")), 1);
    }
};

QTEST_MAIN(OnboardingViewmodelTest)
#include "OnboardingViewmodelTest.moc"
