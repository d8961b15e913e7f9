#include "backend/repository/StorageRepository.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "backend/usecase/LogoutUseCase.h"
#include "shell/exceptions/GeneralException.h"
#include "shell/exceptions/NoGroupIdFoundException.h"
#include "shell/exceptions/NoInternetException.h"

#include <QCoroTask>
#include <QtTest>

namespace {

// Records every call, in order, into one shared list; `failing` names the steps that fail.
struct Calls {
    QStringList list;
    QStringList failing;
    bool fails(const QString& step) const { return failing.contains(step); }
};

class FakeStorage : public StorageRepository {
public:
    explicit FakeStorage(Calls& calls)
        : m_calls(calls)
    { }
    QCoro::Task<Result<std::optional<UserResponse>>> getUser() override
    {
        co_return Result<std::optional<UserResponse>>::success(std::nullopt);
    }
    QCoro::Task<Result<void>> putUser(UserResponse) override { co_return Result<void>::success(); }
    QCoro::Task<Result<void>> clearCache() override
    {
        m_calls.list.append(QStringLiteral("clearCache"));
        if (m_calls.fails(QStringLiteral("clearCache")))
            co_return Result<void>::failure(std::make_shared<AppException>(QStringLiteral("Some error: disk full")));
        co_return Result<void>::success();
    }

private:
    Calls& m_calls;
};

CleanDataUseCase::Hooks cleanHooks(Calls& calls)
{
    CleanDataUseCase::Hooks hooks;
    hooks.forgetDevices = [&calls] { calls.list.append(QStringLiteral("forgetDevices")); };
    hooks.forgetSubjects = [&calls] { calls.list.append(QStringLiteral("forgetSubjects")); };
    hooks.forgetUser = [&calls] { calls.list.append(QStringLiteral("forgetUser")); };
    hooks.markSignedOut = [&calls] { calls.list.append(QStringLiteral("routerSignedOut")); };
    return hooks;
}

template <typename T> Result<T> answer(Calls& calls, const QString& step, T value)
{
    calls.list.append(step);
    if (calls.fails(step))
        return Result<T>::failure(std::make_shared<NoInternetException>());
    return Result<T>::success(std::move(value));
}

Result<void> answer(Calls& calls, const QString& step)
{
    calls.list.append(step);
    if (calls.fails(step))
        return Result<void>::failure(std::make_shared<NoInternetException>());
    return Result<void>::success();
}

LogoutUseCase::Hooks logoutHooks(Calls& calls)
{
    LogoutUseCase::Hooks hooks;
    hooks.getDeviceId = [&calls]() -> QCoro::Task<Result<QString>> {
        co_return answer(calls, QStringLiteral("getDeviceId"), QStringLiteral("device-1"));
    };
    hooks.getGroupId = [&calls]() -> QCoro::Task<Result<QString>> {
        calls.list.append(QStringLiteral("getGroupId"));
        if (calls.fails(QStringLiteral("getGroupId")))
            co_return Result<QString>::failure(std::make_shared<NoGroupIdFoundException>());
        co_return Result<QString>::success(QStringLiteral("group-1"));
    };
    hooks.deleteDevice = [&calls](QString deviceId, QString groupId) -> QCoro::Task<Result<void>> {
        co_return answer(calls, QStringLiteral("deleteDevice ") + deviceId + QLatin1Char(' ') + groupId);
    };
    hooks.disconnectFromGroup = [&calls]() -> QCoro::Task<void> {
        calls.list.append(QStringLiteral("disconnectFromGroup"));
        co_return;
    };
    hooks.signOutGoogle = [&calls]() -> QCoro::Task<void> {
        calls.list.append(QStringLiteral("signOutGoogle"));
        if (calls.fails(QStringLiteral("signOutGoogle")))
            throw GeneralException();
        co_return;
    };
    hooks.getUser = [&calls]() -> QCoro::Task<Result<UserResponse>> {
        co_return answer(calls, QStringLiteral("getUser"), UserResponse {});
    };
    hooks.unsubscribeFromTopics = [&calls](QString groupId) -> QCoro::Task<Result<void>> {
        co_return answer(calls, QStringLiteral("unsubscribeFromTopics ") + groupId);
    };
    hooks.markSignedOut = [&calls] { calls.list.append(QStringLiteral("logoutSignedOut")); };
    return hooks;
}

const QStringList kCleaning { QStringLiteral("clearCache"), QStringLiteral("forgetDevices"),
    QStringLiteral("forgetSubjects"), QStringLiteral("forgetUser"), QStringLiteral("routerSignedOut") };

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanDataForgetsEverything_data()
    {
        QTest::addColumn<bool>("clearingFails");
        QTest::newRow("store cleared") << false;
        QTest::newRow("store cannot be cleared") << true;
    }
    void cleanDataForgetsEverything()
    {
        QFETCH(bool, clearingFails);
        Calls calls;
        if (clearingFails)
            calls.failing << QStringLiteral("clearCache");
        CleanDataUseCase cleanData(std::make_shared<FakeStorage>(calls), cleanHooks(calls));

        const Result<void> result = QCoro::waitFor(cleanData.execute());

        // The in-memory copies go in every case...
        QCOMPARE(calls.list, kCleaning);
        // ...and a store that still holds the tokens is reported, not hidden.
        QCOMPARE(result.isSuccess(), !clearingFails);
        if (clearingFails)
            QCOMPARE(result.exceptionText(), QStringLiteral("Some error: disk full"));
    }

    void cleanDataWithoutHooksStillClearsTheStore()
    {
        Calls calls;
        CleanDataUseCase cleanData(std::make_shared<FakeStorage>(calls));
        QVERIFY(QCoro::waitFor(cleanData.execute()).isSuccess());
        QCOMPARE(calls.list, QStringList { QStringLiteral("clearCache") });
    }

    void logoutLeavesAndCleans_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("expected");
        const QStringList leave { QStringLiteral("getDeviceId"), QStringLiteral("getGroupId"),
            QStringLiteral("deleteDevice device-1 group-1"), QStringLiteral("disconnectFromGroup"),
            QStringLiteral("signOutGoogle"), QStringLiteral("getUser"),
            QStringLiteral("unsubscribeFromTopics group-1") };
        const QString signedOut = QStringLiteral("logoutSignedOut");

        QTest::newRow("everything answers") << QStringList() << leave + kCleaning + QStringList { signedOut };
        QTest::newRow("no device id: nothing else") << QStringList { QStringLiteral("getDeviceId") }
                                                    << QStringList { QStringLiteral("getDeviceId"), signedOut };
        QTest::newRow("no group: straight to cleaning")
            << QStringList { QStringLiteral("getGroupId") }
            << QStringList { QStringLiteral("getDeviceId"), QStringLiteral("getGroupId") } + kCleaning
                + QStringList { signedOut };
        QTest::newRow("device removal fails: goes on")
            << QStringList { QStringLiteral("deleteDevice device-1 group-1") }
            << leave + kCleaning + QStringList { signedOut };
        QTest::newRow("google sign-out fails: goes on")
            << QStringList { QStringLiteral("signOutGoogle") } << leave + kCleaning + QStringList { signedOut };
        QTest::newRow("user cannot be read: ends before unsubscribing")
            << QStringList { QStringLiteral("getUser") } << leave.mid(0, 6) + QStringList { signedOut };
        QTest::newRow("cleaning fails: still signed out")
            << QStringList { QStringLiteral("clearCache") } << leave + kCleaning + QStringList { signedOut };
    }
    void logoutLeavesAndCleans()
    {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, expected);
        Calls calls;
        calls.failing = failing;
        auto cleanData = std::make_shared<CleanDataUseCase>(std::make_shared<FakeStorage>(calls), cleanHooks(calls));
        LogoutUseCase logout(cleanData, logoutHooks(calls));

        const Result<void> result = QCoro::waitFor(logout.execute());

        QVERIFY(result.isSuccess());
        QCOMPARE(calls.list, expected);
    }

    // Until the account and device repositories exist, signing out is the cleaning alone.
    void logoutWithoutCollaboratorsCleans()
    {
        Calls calls;
        auto cleanData = std::make_shared<CleanDataUseCase>(std::make_shared<FakeStorage>(calls), cleanHooks(calls));
        LogoutUseCase logout(cleanData);
        QVERIFY(QCoro::waitFor(logout.execute()).isSuccess());
        QCOMPARE(calls.list, kCleaning);
    }
};

QTEST_GUILESS_MAIN(SessionEndTest)
#include "SessionEndTest.moc"
