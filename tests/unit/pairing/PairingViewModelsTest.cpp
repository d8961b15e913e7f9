/*
 * Tests ConsumerViewModel and ProducerViewModel against GatedPairingRepository, whose produce and
 * consumer-start calls each suspend until the test answers them. A test starts something on a view
 * model and changes the world while the call waits: a newer code, a closed screen, or a request
 * from the other device. It then answers and checks the signals, the loading and waiting flags,
 * the repository's call log and the captured log lines. Each test function gets a fresh
 * repository, sign-in state and log capture from init. View models are held in unique_ptrs whose
 * deleter calls dispose, so resetting one plays the screen being closed.
 */
#include "FakeRepositories.h"
#include "LogCapture.h"

#include "backend/http/exceptions/NotFoundException.h"
#include "backend/storage/SignInState.h"
#include "core/ServiceRegistry.h"
#include "features/pairing/ConsumerViewModel.h"
#include "features/pairing/PairingRepository.h"
#include "features/pairing/ProducePairingCodeUseCase.h"
#include "features/pairing/ProducerViewModel.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <map>

namespace {

// A 404 failure with error code 21. It is the failure of the current consumer attempt, so the test
// can see it shown and logged.
ExceptionPtr notFound()
{
    ErrorResponse body;
    body.errorCode = 21;
    body.status = 404;
    return std::make_shared<NotFoundException>(body, QStringLiteral("HttpFailure [badResponse]"));
}

} // namespace

// A pairing repository whose starts wait until the test answers them, one by one, so a test can
// decide what happens meanwhile (a newer code, a closed screen). Every call is recorded.
class GatedPairingRepository : public PairingRepository {
    Q_OBJECT
public:
    // Records the device id and waits for its answer. On success it returns nextCode and keeps it
    // in code, so pairingCode() and a later stop see the code that was handed out.
    QCoro::Task<Result<PairingCodeResponse>> producePairingCode(QString deviceId, std::optional<QString>) override
    {
        calls.append(QStringLiteral("produce ") + deviceId);
        const Result<void> outcome = co_await gate();
        // A failure answer is passed on unchanged and leaves code as it was.
        if (!outcome.isSuccess())
            co_return Result<PairingCodeResponse>::failure(outcome.exception());
        PairingCodeResponse answer;
        answer.code = nextCode;
        code = nextCode;
        co_return Result<PairingCodeResponse>::success(answer);
    }
    std::optional<QString> pairingCode() const override { return code; }
    // Not gated: it succeeds at once, so startProducer follows produce without needing a second
    // answer.
    QCoro::Task<Result<void>> startPairingAsProducer() override
    {
        calls.append(QStringLiteral("startProducer"));
        co_return Result<void>::success();
    }
    void confirmPairing() override { calls.append(QStringLiteral("confirm")); }
    void declinePairing() override { calls.append(QStringLiteral("decline")); }
    QCoro::Task<Result<void>> stopPairingAsProducer() override
    {
        // Logs the code being deleted (empty if none was produced), then forgets it. failStop
        // selects a failed result so the deletion error log can be exercised.
        calls.append(QStringLiteral("stopProducer ") + code.value_or(QString()));
        code.reset();
        co_return failStop ? Result<void>::failure(std::make_shared<AppException>(QStringLiteral("offline")))
                           : Result<void>::success();
    }
    QCoro::Task<Result<void>> startPairingAsConsumer(QString entered) override
    {
        calls.append(QStringLiteral("startConsumer ") + entered);
        // The attempt's result is exactly the answer the test gives it.
        co_return co_await gate();
    }
    QCoro::Task<Result<void>> stopPairingAsConsumer() override
    {
        calls.append(QStringLiteral("stopConsumer"));
        co_return Result<void>::success();
    }
    std::optional<PairingRequest> pairingRequest() const override { return request; }
    std::optional<PairingResponse> pairingResponse() const override { return response; }

    // Lets the oldest waiting call go on with this outcome.
    void answer(Result<void> outcome)
    {
        // Answers are numbered in the order given and gate calls in the order made, so the Nth
        // answer always reaches the Nth call. In the first test, answer 0 goes to startConsumer
        // 12345 and answer 1 goes to 12346.
        const int ticket = m_answered++;
        m_answers.emplace(ticket, std::move(outcome));
        // If that call is already suspended, its timer is restarted with 0, so it resumes on the
        // next event-loop turn rather than inside answer; tests therefore use QTRY to see the
        // effect. An answer given before its call is simply stored.
        if (const auto waiting = m_waiters.find(ticket); waiting != m_waiters.end())
            waiting->second->start(0);
    }
    void showRequest(const QString& deviceName)
    {
        // Sets the pending request from the other device and emits the change signal. The test
        // expects this to reach pairingRequested with the device name.
        request = PairingRequest { deviceName, QStringLiteral("1.3"), QStringLiteral("android") };
        Q_EMIT pairingRequestChanged();
    }
    void respond(bool accepted)
    {
        // The other device's answer; accepted chooses between the declined and paired paths.
        response
            = PairingResponse { QStringLiteral("Phone"), QStringLiteral("1.3"), QStringLiteral("android"), accepted };
        Q_EMIT pairingResponseChanged();
    }

    QStringList calls;
    // Code handed out by the next successful produce.
    QString nextCode = QStringLiteral("12345");
    std::optional<QString> code;
    std::optional<PairingRequest> request;
    std::optional<PairingResponse> response;
    // When true, stopPairingAsProducer fails with an offline exception.
    bool failStop = false;

private:
    // Each call waits on a timer of its own, which its answer fires.
    QCoro::Task<Result<void>> gate()
    {
        // Takes this call's ticket. If its answer has already arrived, it is returned without
        // waiting.
        const int ticket = m_waiting++;
        if (!m_answers.count(ticket)) {
            QTimer waiter;
            waiter.setSingleShot(true);
            // An interval of the int maximum keeps the timer from firing on its own; only answer
            // restarts it with 0.
            waiter.start(std::numeric_limits<int>::max());
            // Registered while suspended so answer can find and fire this timer; removed once the
            // call resumes.
            m_waiters[ticket] = &waiter;
            co_await waiter;
            m_waiters.erase(ticket);
        }
        // Answers stay in the map after use; at looks up this call's answer by its ticket.
        co_return m_answers.at(ticket);
    }

    int m_waiting = 0;
    int m_answered = 0;
    std::map<int, Result<void>> m_answers;
    std::map<int, QTimer*> m_waiters;
};

// The two view models of the pairing screens over a repository the test drives: what they start,
// show, drop and decide.
class PairingViewModelsTest : public QObject {
    Q_OBJECT
private:
    CallLog m_log;
    std::shared_ptr<GatedPairingRepository> m_repository;
    std::shared_ptr<RecordingSignInState> m_signInState;
    std::unique_ptr<LogCapture> m_logs;

    // The deleter calls dispose instead of delete, so vm.reset() in a test stands for the screen
    // closing.
    std::unique_ptr<ConsumerViewModel, void (*)(ConsumerViewModel*)> consumer()
    {
        return { new ConsumerViewModel(m_repository, m_signInState), [](ConsumerViewModel* vm) { vm->dispose(); } };
    }
    std::unique_ptr<ProducerViewModel, void (*)(ProducerViewModel*)> producer(bool signedIn)
    {
        auto storage = std::make_shared<FakeStorageRepository>(m_log);
        // A signed-in row gets a stored user with a group id; otherwise the storage holds no user.
        if (signedIn) {
            storage->user = UserResponse {};
            storage->user->groupUUID = QStringLiteral("group-1");
        }
        // The real use case over fake device and storage repositories plus the gated one, so its
        // produce call waits just like the consumer's start.
        auto useCase = std::make_shared<ProducePairingCodeUseCase>(
            std::make_shared<FakeDeviceRepository>(m_log), storage, m_repository);
        return { new ProducerViewModel(useCase, m_repository, m_signInState),
            [](ProducerViewModel* vm) { vm->dispose(); } };
    }

private Q_SLOTS:
    void init()
    {
        // Each test function and data row starts from empty call and log records and a fresh
        // repository.
        m_log = CallLog {};
        m_logs = std::make_unique<LogCapture>();
        m_repository = std::make_shared<GatedPairingRepository>();
        m_signInState = std::make_shared<RecordingSignInState>(m_log);
    }
    void cleanup()
    {
        // Runs deletions posted during the test before the repository is dropped and the registry
        // reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_repository.reset();
        ServiceRegistry::instance().reset();
    }

    // A complete code starts an attempt; a newer code replaces an older one still under way, whose
    // result is dropped; the current one's failure is shown and logged.
    void aNewerCodeReplacesAnAttemptUnderWay()
    {
        auto vm = consumer();
        QSignalSpy errors(vm.get(), &BaseViewModel::error);
        // Four digits are not a code, so nothing is started.
        vm->codeChanged(QStringLiteral("1234"));
        QVERIFY(m_repository->calls.isEmpty());
        vm->codeChanged(QStringLiteral("12345"));
        vm->codeChanged(QStringLiteral("12346"));
        QCOMPARE(m_repository->calls, (QStringList { "startConsumer 12345", "startConsumer 12346" }));
        QVERIFY(vm->loading());

        // Answer 0 goes to the superseded 12345 attempt; its failure must raise no error.
        m_repository->answer(Result<void>::failure(std::make_shared<AppException>(QStringLiteral("run ended"))));
        QCOMPARE(errors.count(), 0);
        // Answer 1 ends the current 12346 attempt. Its failure shows one error, clears both flags
        // and is logged once.
        m_repository->answer(Result<void>::failure(notFound()));
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(!vm->loading());
        QVERIFY(!vm->waiting());
        QCOMPARE(m_logs->count(LogLevel::error, LogType::pairing, QStringLiteral("Pairing as consumer failed: ")), 1);
    }

    // Taken by the backend, the attempt waits for the other device; a refusal is announced, and
    // completion marks the session signed in.
    void anAcceptedCodeWaitsForTheAnswer_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("declined") << false;
        QTest::newRow("accepted") << true;
    }
    void anAcceptedCodeWaitsForTheAnswer()
    {
        QFETCH(bool, accepted);
        auto vm = consumer();
        QSignalSpy declined(vm.get(), &ConsumerViewModel::pairingDeclined);
        QSignalSpy paired(vm.get(), &ConsumerViewModel::paired);
        vm->codeChanged(QStringLiteral("12345"));
        m_repository->answer(Result<void>::success());
        // A successful start moves the model from loading to waiting for the other device.
        QTRY_VERIFY(vm->waiting());
        QVERIFY(!vm->loading());

        m_repository->respond(accepted);
        // Acceptance alone does not complete the pairing; the repository's authEvent does. Only
        // then is paired emitted and the session marked signed in.
        if (accepted)
            Q_EMIT m_repository->authEvent();
        QCOMPARE(declined.count(), accepted ? 0 : 1);
        QCOMPARE(paired.count(), accepted ? 1 : 0);
        // On a decline, isLoggedIn stays unset rather than false.
        QCOMPARE(m_signInState->isLoggedIn(), accepted ? std::optional<bool>(true) : std::nullopt);
        if (!accepted) {
            // After a refusal the user stops pairing, which ends the wait and stops the consumer
            // run.
            vm->stopPairing();
            QVERIFY(!vm->waiting());
            QCOMPARE(m_repository->calls.last(), QStringLiteral("stopConsumer"));
        }
    }

    // The account could not be stored after both sides agreed: no endless "Confirming pairing...".
    void aFailedFinishEndsTheWait()
    {
        auto vm = consumer();
        QSignalSpy errors(vm.get(), &BaseViewModel::error);
        vm->codeChanged(QStringLiteral("12345"));
        m_repository->answer(Result<void>::success());
        QTRY_VERIFY(vm->waiting());
        // The failure arrives as a signal while the model waits. It must end the wait and show
        // exactly one error.
        Q_EMIT m_repository->pairingFailed(std::make_shared<AppException>(QStringLiteral("disk full")));
        QVERIFY(!vm->waiting());
        QCOMPARE(errors.count(), 1);
    }

    // Closing the screen stops the run, also one whose start is still under way.
    void closingTheConsumerStopsItsRun()
    {
        auto vm = consumer();
        vm->codeChanged(QStringLiteral("12345"));
        // Resetting disposes the model while its start is still suspended. stopConsumer is
        // recorded at once, without waiting for that start.
        vm.reset();
        QCOMPARE(m_repository->calls, (QStringList { "startConsumer 12345", "stopConsumer" }));
        // Answers the still-suspended start so its coroutine resumes after the model is gone.
        m_repository->answer(Result<void>::success());
    }

    // The producer shows its code and starts listening; a request is asked about; completion goes
    // home for a new user and back with true for one who was signed in.
    void producerShowsItsCodeAndDecidesWhereToGo_data()
    {
        QTest::addColumn<std::optional<bool>>("signedInBefore");
        QTest::addColumn<bool>("returnToCaller");
        QTest::newRow("new user") << std::optional<bool>(false) << false;
        QTest::newRow("state unknown") << std::optional<bool>() << false;
        QTest::newRow("signed-in user in the settings") << std::optional<bool>(true) << true;
    }
    void producerShowsItsCodeAndDecidesWhereToGo()
    {
        QFETCH(std::optional<bool>, signedInBefore);
        QFETCH(bool, returnToCaller);
        // The unknown row leaves the sign-in state unset. The others set it through SignInState's
        // own setter rather than a RecordingSignInState override.
        if (signedInBefore)
            m_signInState->SignInState::setIsLoggedIn(*signedInBefore);
        // Unknown is treated as having no stored user.
        auto vm = producer(signedInBefore.value_or(false));
        QSignalSpy asked(vm.get(), &ProducerViewModel::pairingRequested);
        QSignalSpy completed(vm.get(), &ProducerViewModel::pairingCompleted);
        vm->getPairingCode();
        // Until the produce call is answered, the model is loading and shows no code.
        QVERIFY(vm->loading());
        QVERIFY(vm->code().isEmpty());
        m_repository->answer(Result<void>::success());
        QTRY_COMPARE(vm->code(), QStringLiteral("12345"));
        QTRY_VERIFY(!vm->loading());
        // Listening starts only after the code has arrived, and in that order.
        QCOMPARE(m_repository->calls, (QStringList { "produce device-1", "startProducer" }));

        m_repository->showRequest(QStringLiteral("Kitchen"));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toString(), QStringLiteral("Kitchen"));
        vm->confirmPairing();
        QCOMPARE(m_repository->calls.last(), QStringLiteral("confirm"));

        // Completion comes from the repository's authEvent. Its argument says whether to go back
        // to the caller, which is true only in the signed-in row.
        Q_EMIT m_repository->authEvent();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toBool(), returnToCaller);
        QCOMPARE(m_signInState->isLoggedIn(), std::optional<bool>(true));
    }

    // A failed code is shown and logged; the boxes stay empty.
    void aFailedCodeIsShown()
    {
        auto vm = producer(false);
        QSignalSpy errors(vm.get(), &BaseViewModel::error);
        vm->getPairingCode();
        m_repository->answer(Result<void>::failure(std::make_shared<NoInternetException>()));
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(vm->code().isEmpty());
        QCOMPARE(m_logs->count(LogLevel::error, LogType::pairing, QStringLiteral("get Pairing code failed: ")), 1);
        // A failed code never leads to listening.
        QVERIFY(!m_repository->calls.contains(QStringLiteral("startProducer")));
    }

    // Closing the screen stops the run and deletes the code; a code that arrives after the screen
    // closed is deleted at once and never listened on. A failed deletion is logged.
    void closingTheProducerDeletesItsCode_data()
    {
        QTest::addColumn<bool>("codeArrivesAfterClosing");
        QTest::addColumn<bool>("deletionFails");
        QTest::newRow("code shown") << false << false;
        QTest::newRow("code still on its way") << true << false;
        QTest::newRow("deletion fails") << false << true;
    }
    void closingTheProducerDeletesItsCode()
    {
        QFETCH(bool, codeArrivesAfterClosing);
        QFETCH(bool, deletionFails);
        // Set before the model exists, so the stop triggered by closing fails.
        m_repository->failStop = deletionFails;
        auto vm = producer(false);
        vm->getPairingCode();
        if (!codeArrivesAfterClosing) {
            m_repository->answer(Result<void>::success());
            QTRY_COMPARE(vm->code(), QStringLiteral("12345"));
        }
        // Closes the screen; in the late row, the produce call is still suspended at this point.
        vm.reset();
        if (codeArrivesAfterClosing)
            m_repository->answer(Result<void>::success());
        // Deletion runs after asynchronous steps, so QTRY waits for stopProducer with the code.
        QTRY_COMPARE(m_repository->calls.last(), QStringLiteral("stopProducer 12345"));
        QCOMPARE(m_repository->calls.contains(QStringLiteral("startProducer")), !codeArrivesAfterClosing);
        QCOMPARE(m_logs->count(LogLevel::error, LogType::pairing, QStringLiteral("Failed to delete code: ")),
            deletionFails ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(PairingViewModelsTest)
#include "PairingViewModelsTest.moc"
