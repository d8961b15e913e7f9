/*
 * Integration tests for StorageRepositoryImpl on top of a preference store, run against the file
 * backend and the secret service alike. They check that clearCache keeps only the push token and
 * the onboarding flag, that getUser separates an empty store from text that does not decode, that
 * putUser writes both tokens before the user record, and that a store which cannot be written
 * yields a failed Result. sampleUser supplies one fixed user, and RecordingSecretStore wraps a
 * real secret store to capture the order of writes. As in the store tests, each function gets a
 * fresh temporary directory and one shared secret service session.
 */
#include "SecretServiceSession.h"
#include "StoreBackends.h"

#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/storage/PreferenceKeys.h"

#include <QCoroTask>
#include <QtTest>

using namespace StoreBackends;

namespace {

// Fills every field the repository stores; access-1 and refresh-1 are the tokens that putUser is
// expected to store under their own keys, and the token's last field is left empty.
UserResponse sampleUser()
{
    UserResponse user;
    user.accountState = QStringLiteral("ACTIVE");
    user.email = QStringLiteral("parent@example.org");
    user.features = { QStringLiteral("premium") };
    user.groupUUID = QStringLiteral("group-1");
    user.token
        = Token { QStringLiteral("access-1"), QStringLiteral("refresh-1"), QStringLiteral("Bearer"), std::nullopt };
    user.appUserUUID = QStringLiteral("user-1");
    user.newsletterAllowed = true;
    user.verifiedEmail = false;
    return user;
}

// Writes through to a real store and remembers the order of the keys written.
class RecordingSecretStore : public SecretStore {
public:
    explicit RecordingSecretStore(std::shared_ptr<SecretStore> inner)
        : m_inner(std::move(inner))
    { }
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_inner->read(std::move(key)); }
    QCoro::Task<void> write(QString key, QString value) override
    {
        // The key is recorded before the write is forwarded, so the list follows the order of
        // calls; reads and removes pass through unrecorded.
        written.append(key);
        return m_inner->write(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override { return m_inner->remove(std::move(key)); }

    QStringList written;

private:
    std::shared_ptr<SecretStore> m_inner;
};

} // namespace

class StorageRepositoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void init() { m_dir.emplace(); }
    void cleanup() { m_dir.reset(); }

    void clearCacheKeepsOnlyPushTokenAndOnboarding_data()
    {
        addColumn();
        QTest::addColumn<bool>("withPushToken");
        // Four rows in all: each backend once with a push token stored and once without.
        for (const QString& backend : { file, secretService }) {
            QTest::newRow(qPrintable(backend + QStringLiteral(", push token stored"))) << backend << true;
            QTest::newRow(qPrintable(backend + QStringLiteral(", no push token"))) << backend << false;
        }
    }
    void clearCacheKeepsOnlyPushTokenAndOnboarding()
    {
        QFETCH(QString, backend);
        QFETCH(bool, withPushToken);
        auto store = makeStore(backend, m_dir->path());
        StorageRepositoryImpl repository(store);
        QVERIFY(QCoro::waitFor(repository.putUser(sampleUser())).isSuccess());
        QCoro::waitFor(store->setString(PreferenceKeys::deviceId, QStringLiteral("device-1")));
        QCoro::waitFor(store->setString(PreferenceKeys::serverSettings, QStringLiteral("{\"mqttServers\":[]}")));
        QCoro::waitFor(store->setBool(PreferenceKeys::notificationVideoRecorded(QStringLiteral("s1")), false));
        // Onboarding is stored as false, yet after clearCache it must read back as true.
        QCoro::waitFor(store->setBool(PreferenceKeys::hasFinishedOnboarding, false));
        if (withPushToken)
            QCoro::waitFor(store->setString(PreferenceKeys::fcmToken, QStringLiteral("push-1")));

        const Result<void> result = QCoro::waitFor(repository.clearCache());
        QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));

        // The list is sorted, and fcmToken sorts before hasFinishedOnboarding, so it is prepended
        // when present.
        QStringList expected { PreferenceKeys::hasFinishedOnboarding };
        if (withPushToken)
            expected.prepend(PreferenceKeys::fcmToken);
        QCOMPARE(QCoro::waitFor(store->getKeys()), expected);
        QCOMPARE(QCoro::waitFor(store->getBool(PreferenceKeys::hasFinishedOnboarding)), std::optional<bool>(true));
        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::fcmToken)),
            withPushToken ? std::optional<QString>(QStringLiteral("push-1")) : std::optional<QString>());
    }

    void getUserOnEmptyStoreSucceedsWithoutValue_data()
    {
        addColumn();
        addRows();
    }
    void getUserOnEmptyStoreSucceedsWithoutValue()
    {
        QFETCH(QString, backend);
        StorageRepositoryImpl repository(makeStore(backend, m_dir->path()));
        const auto result = QCoro::waitFor(repository.getUser());
        QVERIFY2(result.isSuccess(), qPrintable(result.exceptionText()));
        // The outer optional being present and the inner one empty means a successful read that
        // found no user, as opposed to a failure.
        QVERIFY(result.value().has_value());
        QVERIFY(!result.value()->has_value());
    }

    void getUserFailsOnATextThatDoesNotDecode_data()
    {
        addColumn();
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reason");
        // Each row stores a text that must not decode, together with the fragment the failure text
        // has to contain: text that is not JSON at all, an object without "token",
        // newsletterAllowed given as a string, and a JSON array instead of an object.
        const QString noToken = QStringLiteral(
            R"({"accountState":"ACTIVE","email":"e","groupUUID":"g","appUserUUID":"u","newsletterAllowed":true,"verifiedEmail":true})");
        const QString wrongType = QStringLiteral(
            R"({"accountState":"ACTIVE","email":"e","groupUUID":"g","token":{"accessToken":"a","refreshToken":"r","tokenType":"Bearer"},"appUserUUID":"u","newsletterAllowed":"yes","verifiedEmail":true})");
        for (const QString& backend : { file, secretService }) {
            QTest::newRow(qPrintable(backend + QStringLiteral(", not JSON")))
                << backend << QStringLiteral("{user") << QStringLiteral("not JSON");
            QTest::newRow(qPrintable(backend + QStringLiteral(", no token")))
                << backend << noToken << QStringLiteral("\"token\"");
            QTest::newRow(qPrintable(backend + QStringLiteral(", flag as text")))
                << backend << wrongType << QStringLiteral("\"newsletterAllowed\"");
            QTest::newRow(qPrintable(backend + QStringLiteral(", a list")))
                << backend << QStringLiteral("[]") << QStringLiteral("not a JSON object");
        }
    }
    void getUserFailsOnATextThatDoesNotDecode()
    {
        QFETCH(QString, backend);
        QFETCH(QString, stored);
        QFETCH(QString, reason);
        auto store = makeStore(backend, m_dir->path());
        QCoro::waitFor(store->setString(PreferenceKeys::user, stored));
        StorageRepositoryImpl repository(store);
        const auto result = QCoro::waitFor(repository.getUser());
        QVERIFY(!result.isSuccess());
        QVERIFY2(result.exceptionText().contains(reason), qPrintable(result.exceptionText()));
    }

    void putUserStoresTokensThenTheRecord_data()
    {
        addColumn();
        addRows();
    }
    void putUserStoresTokensThenTheRecord()
    {
        QFETCH(QString, backend);
        // The inner store is cast to shared_ptr<SecretStore> so that both branches of the
        // conditional share one type; a fresh random service name keeps keychain entries from
        // other runs apart.
        auto recording = std::make_shared<RecordingSecretStore>(backend == file
                ? std::shared_ptr<SecretStore>(
                    std::make_shared<FileSecretStore>(m_dir->filePath(QStringLiteral("secrets.json"))))
                : std::make_shared<KeychainSecretStore>(
                    QStringLiteral("wimsy-test-") + QUuid::createUuid().toString()));
        auto store = std::make_shared<PreferenceStore>(m_dir->filePath(QStringLiteral("preferences.conf")), recording);
        StorageRepositoryImpl repository(store);

        const UserResponse user = sampleUser();
        QVERIFY(QCoro::waitFor(repository.putUser(user)).isSuccess());
        // The two tokens must be written before the user record, and in this order.
        QCOMPARE(recording->written,
            (QStringList { PreferenceKeys::accessToken, PreferenceKeys::refreshToken, PreferenceKeys::user }));
        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::accessToken)),
            std::optional<QString>(QStringLiteral("access-1")));
        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::refreshToken)),
            std::optional<QString>(QStringLiteral("refresh-1")));

        const auto readBack = QCoro::waitFor(repository.getUser());
        QVERIFY(readBack.isSuccess());
        // Reading back must decode to a user equal to the one stored, so the split into token keys
        // and record is undone on read.
        QCOMPARE(readBack.value()->value(), user);
    }

    // A store that cannot be written is a failed result, never an exception.
    void putUserReportsAStoreThatCannotBeWritten()
    {
        // blocker is an ordinary file, so a config directory beneath it can never be created.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto store = makeStore(file, m_dir->filePath(QStringLiteral("blocker/config")));
        StorageRepositoryImpl repository(store);
        const Result<void> result = QCoro::waitFor(repository.putUser(sampleUser()));
        QVERIFY(!result.isSuccess());
        // The failure arrives as a Result whose text starts with this prefix, not as an exception
        // escaping putUser.
        QVERIFY2(result.exceptionText().startsWith(QStringLiteral("Some error: Secret file")),
            qPrintable(result.exceptionText()));
    }

private:
    SecretServiceSession m_session;
    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(StorageRepositoryTest)
#include "StorageRepositoryTest.moc"
