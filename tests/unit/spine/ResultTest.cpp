/*
 * Tests executeSafeAsync, which runs a coroutine and returns a Result instead of letting an
 * exception escape. A normal return becomes success with the value. An AppException subclass is
 * kept with its class and also passed to the optional failure callback. Any other throw becomes an
 * AppException whose text starts with "Some error: ". rethrowIfFailure, called inside the block,
 * ends it with that stored failure. The last two slots check the copy-returning list helpers and
 * Pair/Quadruple equality and printing.
 */
#include "backend/http/exceptions/NotFoundException.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "core/ExecuteSafeAsync.h"
#include "core/ListHelpers.h"
#include "core/Pair.h"
#include "core/Quadruple.h"

#include <QCoroTimer>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Suspends on a 1 ms timer before returning, so each block really waits on the event loop.
// QCoro::waitFor keeps that loop running until the task ends.
QCoro::Task<int> afterATick(int value)
{
    QTimer timer;
    timer.start(1ms);
    co_await timer;
    co_return value;
}

} // namespace

class ResultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completedBlockIsSuccess()
    {
        const auto result = QCoro::waitFor(executeSafeAsync<int>([]() -> QCoro::Task<int> { co_return co_await afterATick(7); }));
        QVERIFY(result.isSuccess());
        QCOMPARE(*result.value(), 7);
    }

    void ourExceptionKeepsItsClassAndCallsOnFailure()
    {
        ExceptionPtr seen;
        const auto result = QCoro::waitFor(executeSafeAsync<int>(
            []() -> QCoro::Task<int> {
                co_await afterATick(1);
                // Thrown after a suspension, so the wrapper must catch failures that arise after
                // the coroutine has resumed.
                throw NoGroupIdFoundException();
            },
            [&](const ExceptionPtr& exception) { seen = exception; }));
        QVERIFY(!result.isSuccess());
        QVERIFY(!result.value().has_value());
        QVERIFY(dynamic_cast<const NoGroupIdFoundException*>(result.exception().get()));
        // The callback receives the same shared pointer that the Result holds, not a copy of the
        // exception.
        QCOMPARE(seen, result.exception());
    }

    void nonExceptionFailureBecomesSomeError_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // A std::exception's what() text follows "Some error: ". A throw that is not a
        // std::exception gives "unknown error".
        QTest::newRow("standard error") << 0 << QStringLiteral("Some error: index out of range");
        QTest::newRow("thrown int") << 1 << QStringLiteral("Some error: unknown error");
    }
    void nonExceptionFailureBecomesSomeError()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const auto result = QCoro::waitFor(executeSafeAsync<void>([kind]() -> QCoro::Task<void> {
            co_await afterATick(1);
            if (kind == 0)
                throw std::out_of_range("index out of range");
            // Throwing a plain int checks the catch-all path.
            throw 42;
        }));
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.exceptionText(), expected);
        // Converted failures report AppException as their class name.
        QCOMPARE(QString::fromLatin1(result.exception()->className()), QStringLiteral("AppException"));
    }

    void rethrowIfFailureEndsAChainWithTheFirstFailure()
    {
        int stepsRun = 0;
        const auto result = QCoro::waitFor(executeSafeAsync<QString>([&]() -> QCoro::Task<QString> {
            // A failure built in place with no await. The block is still a coroutine because it
            // ends with co_return.
            const auto first = Result<int>::failure(std::make_shared<NotFoundException>());
            ++stepsRun;
            // Throws the stored NotFoundException, so stepsRun stays 1 and the outer Result
            // carries that class.
            first.rethrowIfFailure();
            ++stepsRun;
            co_return QStringLiteral("unreachable");
        }));
        QCOMPARE(stepsRun, 1);
        QVERIFY(dynamic_cast<const NotFoundException*>(result.exception().get()));
        QVERIFY(Result<int>::success(3).isSuccess());
        // On success rethrowIfFailure does nothing. If it threw here, the test would fail.
        Result<int>::success(3).rethrowIfFailure();
    }

    void listHelpersPublishCopies()
    {
        const QList<QString> list{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
        // addItem returns a new list with the item appended. The const input is left as it was.
        QCOMPARE(addItem(list, QStringLiteral("c")), (QList<QString>{"a", "b", "a", "c"}));
        // removeItem drops only the first match, so {a, b, a} becomes {b, a}. Removing an absent
        // item returns an equal list.
        QCOMPARE(removeItem(list, QStringLiteral("a")), (QList<QString>{"b", "a"}));
        const auto unchanged = removeItem(list, QStringLiteral("zzz"));
        QCOMPARE(unchanged, list);
    }

    void pairAndQuadrupleCompareAndPrint()
    {
        // Equality compares every field, so changing only the first field breaks it.
        QVERIFY((Pair<int, QString>{1, "x"} == Pair<int, QString>{1, "x"}));
        QVERIFY(!(Pair<int, QString>{1, "x"} == Pair<int, QString>{2, "x"}));
        QCOMPARE((Pair<int, QString>{1, "x"}.toString()), QStringLiteral("Pair[1, x]"));
        const Quadruple<bool, int, bool, bool> q{true, 3, false, true};
        // Booleans print as true/false, in field order inside the type name's brackets.
        QCOMPARE(q.toString(), QStringLiteral("Quadruple[true, 3, false, true]"));
        QVERIFY((q == Quadruple<bool, int, bool, bool>{true, 3, false, true}));
    }
};

QTEST_GUILESS_MAIN(ResultTest)
#include "ResultTest.moc"
