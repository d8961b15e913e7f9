#include "FakeRepositories.h"

#include "backend/http/exceptions/GeneralException.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "core/exceptions/NoInternetException.h"
#include "discovery/usecase/LogoutUseCase.h"

#include <QCoroTask>
#include <QtTest>

namespace {

// The station's sign-out collaborators, each recording its steps into one list.
struct Station {
    CallLog calls;
    std::shared_ptr<FakeStorageRepository> storage = std::make_shared<FakeStorageRepository>(calls);
    std::shared_ptr<FakeSubjectsRepository> subjects = std::make_shared<FakeSubjectsRepository>(calls);
    std::shared_ptr<FakeDeviceRepository> devices = std::make_shared<FakeDeviceRepository>(calls);
    std::shared_ptr<FakeUserRepository> users = std::make_shared<FakeUserRepository>(calls);
    std::shared_ptr<RecordingSignInState> signInState = std::make_shared<RecordingSignInState>(calls);
    std::shared_ptr<CleanDataUseCase> cleanData
        = std::make_shared<CleanDataUseCase>(storage, subjects, devices, users, signInState);
    LogoutUseCase logout { devices, users, std::make_shared<FakeGoogleSignInHelper>(calls),
        std::make_shared<FakeDeviceDiscoverer>(calls), cleanData, signInState };
};

const QString kSignedOut = QStringLiteral("signedOut");
const QStringList kCleaning { QStringLiteral("clearCache"), QStringLiteral("forgetDevices"),
    QStringLiteral("forgetSubjects"), QStringLiteral("forgetUser"), kSignedOut };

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
        Station station;
        if (clearingFails)
            station.calls.failing << QStringLiteral("clearCache");

        const Result<void> result = QCoro::waitFor(station.cleanData->execute());

        // The in-memory copies go in every case...
        QCOMPARE(station.calls.steps, kCleaning);
        // ...and a store that still holds the tokens is reported, not hidden.
        QCOMPARE(result.isSuccess(), !clearingFails);
        if (clearingFails)
            QCOMPARE(result.exceptionText(), QStringLiteral("Some error: disk full"));
    }

    // A sign-out step cannot be left out by forgetting to hand its collaborator over.
    void missingCollaboratorStopsStartUp()
    {
        Station station;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
            CleanDataUseCase(station.storage, station.subjects, nullptr, station.users, station.signInState));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
            LogoutUseCase(station.devices, station.users, nullptr,
                std::make_shared<FakeDeviceDiscoverer>(station.calls), station.cleanData, station.signInState));
    }

    void logoutLeavesAndCleans_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("expected");
        const QStringList leave { QStringLiteral("getDeviceId"), QStringLiteral("getGroupId"),
            QStringLiteral("deleteDevice device-1 group-1"), QStringLiteral("disconnectFromGroup"),
            QStringLiteral("signOutGoogle"), QStringLiteral("getUser"),
            QStringLiteral("unsubscribeFromTopics group-1") };
        const QString signedOut = kSignedOut;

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
        Station station;
        station.calls.failing = failing;

        const Result<void> result = QCoro::waitFor(station.logout.execute());

        QVERIFY(result.isSuccess());
        QCOMPARE(station.calls.steps, expected);
    }
};

QTEST_GUILESS_MAIN(SessionEndTest)
#include "SessionEndTest.moc"
