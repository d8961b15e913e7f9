/*
 * Integration tests that check a preference store against each secret backend: values read back,
 * survive a new store object, can be removed one at a time, list alphabetically, clear completely,
 * and keep credentials out of the plain settings file. initTestCase starts one secret service
 * session for the whole class, while init and cleanup give every test function, and every data
 * row, a fresh temporary directory. Every asynchronous store call is driven to completion with
 * QCoro::waitFor, so the steps of a test run strictly in order. The data functions add a backend
 * column whose row value tells makeStore which backend to build.
 */
#include "../../unit/storage/AwaitFailure.h"
#include "SecretServiceSession.h"
#include "StoreBackends.h"

#include "backend/storage/PreferenceKeys.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QtTest>

using namespace StoreBackends;

class PreferenceStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // start() reports success as an empty string, so a non-empty text is the reason the
        // session could not start, and failing here stops every test in the class.
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Emplacing a new QTemporaryDir for each function and resetting it afterwards deletes the
    // previous directory, so no file written by one case is seen by the next.
    void init() { m_dir.emplace(); }
    void cleanup() { m_dir.reset(); }

    void readsBackWhatItStored_data()
    {
        addColumn();
        addRows();
    }
    void readsBackWhatItStored()
    {
        QFETCH(QString, backend);
        auto store = makeStore(backend, m_dir->path());
        QCoro::waitFor(store->setString(PreferenceKeys::accessToken, QStringLiteral("access-1")));
        QCoro::waitFor(store->setString(PreferenceKeys::deviceId, QStringLiteral("device-1")));
        QCoro::waitFor(store->setBool(PreferenceKeys::hasFinishedOnboarding, true));
        // Stores false on purpose, so the read below must tell a present false from an absent key.
        QCoro::waitFor(store->setBool(PreferenceKeys::notificationVideoRecorded(QStringLiteral("s1")), false));

        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::accessToken)),
            std::optional<QString>(QStringLiteral("access-1")));
        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::deviceId)),
            std::optional<QString>(QStringLiteral("device-1")));
        QCOMPARE(QCoro::waitFor(store->getBool(PreferenceKeys::hasFinishedOnboarding)), std::optional<bool>(true));
        QCOMPARE(QCoro::waitFor(store->getBool(PreferenceKeys::notificationVideoRecorded(QStringLiteral("s1")))),
            std::optional<bool>(false));
        // refreshToken was never set, so the store must answer with an empty optional rather than
        // an empty string; the same holds for the unset s2 flag below.
        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::refreshToken)), std::optional<QString>());
        QCOMPARE(QCoro::waitFor(store->getBool(PreferenceKeys::notificationVideoRecorded(QStringLiteral("s2")))),
            std::optional<bool>());
        QVERIFY(QCoro::waitFor(store->containsKey(PreferenceKeys::accessToken)));
        QVERIFY(!QCoro::waitFor(store->containsKey(PreferenceKeys::user)));
    }

    // A new run of the station reads what the last one stored.
    void valuesOutliveTheStoreObject_data()
    {
        addColumn();
        addRows();
    }
    void valuesOutliveTheStoreObject()
    {
        QFETCH(QString, backend);
        // A fresh random service name keeps secret-service entries from other runs apart, and
        // passing the same name to both stores lets the second store find what the first one
        // wrote.
        const QString service = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            auto store = makeStore(backend, m_dir->path(), service);
            QCoro::waitFor(store->setString(PreferenceKeys::refreshToken, QStringLiteral("refresh-1")));
            QCoro::waitFor(store->setBool(PreferenceKeys::hasFinishedOnboarding, true));
        }
        auto store = makeStore(backend, m_dir->path(), service);
        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::refreshToken)),
            std::optional<QString>(QStringLiteral("refresh-1")));
        QCOMPARE(QCoro::waitFor(store->getBool(PreferenceKeys::hasFinishedOnboarding)), std::optional<bool>(true));
        // A boolean reads back as the text "true", so bools and strings share one stored text
        // form.
        QCOMPARE(QCoro::waitFor(store->getString(PreferenceKeys::hasFinishedOnboarding)),
            std::optional<QString>(QStringLiteral("true")));
    }

    void removesOneKey_data()
    {
        addColumn();
        addRows();
    }
    void removesOneKey()
    {
        QFETCH(QString, backend);
        auto store = makeStore(backend, m_dir->path());
        QCoro::waitFor(store->setString(PreferenceKeys::user, QStringLiteral("{}")));
        QCoro::waitFor(store->setString(PreferenceKeys::accessToken, QStringLiteral("a")));
        QCoro::waitFor(store->setString(PreferenceKeys::deviceId, QStringLiteral("d")));
        QCoro::waitFor(store->remove(PreferenceKeys::user));
        QCoro::waitFor(store->remove(PreferenceKeys::deviceId));
        // Removing what is not there is not a failure.
        QCoro::waitFor(store->remove(PreferenceKeys::serverSettings));
        QCOMPARE(QCoro::waitFor(store->getKeys()), QStringList { PreferenceKeys::accessToken });
    }

    void listsEveryKeyAlphabetically_data()
    {
        addColumn();
        addRows();
    }
    void listsEveryKeyAlphabetically()
    {
        QFETCH(QString, backend);
        auto store = makeStore(backend, m_dir->path());
        // A store over a new, empty directory lists no keys.
        QCOMPARE(QCoro::waitFor(store->getKeys()), QStringList());
        QCoro::waitFor(store->setString(PreferenceKeys::serverSettings, QStringLiteral("{}")));
        QCoro::waitFor(store->setString(PreferenceKeys::deviceId, QStringLiteral("d")));
        QCoro::waitFor(store->setBool(PreferenceKeys::notificationVideoRecorded(QStringLiteral("s1")), true));
        QCoro::waitFor(store->setString(PreferenceKeys::accessToken, QStringLiteral("a")));
        QCoro::waitFor(store->setBool(PreferenceKeys::hasFinishedOnboarding, false));
        // Keys written in a scrambled order and split between secret and plain storage must come
        // back as one sorted list; the spelled-out "notificationVideoRecorded-s1" also pins the
        // exact form of the per-id key.
        const QStringList expected { PreferenceKeys::accessToken, PreferenceKeys::deviceId,
            PreferenceKeys::hasFinishedOnboarding, QStringLiteral("notificationVideoRecorded-s1"),
            PreferenceKeys::serverSettings };
        QCOMPARE(QCoro::waitFor(store->getKeys()), expected);
    }

    void clearRemovesEveryKey_data()
    {
        addColumn();
        addRows();
    }
    void clearRemovesEveryKey()
    {
        QFETCH(QString, backend);
        auto store = makeStore(backend, m_dir->path());
        for (const QString& key : PreferenceKeys::secrets)
            QCoro::waitFor(store->setString(key, QStringLiteral("value of ") + key));
        QCoro::waitFor(store->setString(PreferenceKeys::deviceId, QStringLiteral("d")));
        QCoro::waitFor(store->setBool(PreferenceKeys::hasFinishedOnboarding, true));
        // clear() has to empty both the secret backend and the plain file, since both kinds of key
        // were written above.
        QCoro::waitFor(store->clear());
        QCOMPARE(QCoro::waitFor(store->getKeys()), QStringList());
        for (const QString& key : PreferenceKeys::secrets)
            QCOMPARE(QCoro::waitFor(store->getString(key)), std::optional<QString>());
    }

    // Neither the credentials nor even their key names are written into the plain settings file.
    void credentialsNeverReachThePlainFile_data()
    {
        addColumn();
        addRows();
    }
    void credentialsNeverReachThePlainFile()
    {
        QFETCH(QString, backend);
        // A directory the store has to make itself.
        const QString directory = m_dir->filePath(QStringLiteral("config"));
        auto store = makeStore(backend, directory);
        for (const QString& key : PreferenceKeys::secrets)
            QCoro::waitFor(store->setString(key, QStringLiteral("credential-of-") + key));
        QCoro::waitFor(store->setString(PreferenceKeys::deviceId, QStringLiteral("device-7")));

        // Reads the raw bytes of the plain file, so the checks below search for the literal texts
        // rather than going through the store.
        const QByteArray plain = readAll(store->plainFilePath());
        QVERIFY2(plain.contains("device-7"), plain.constData());
        QVERIFY(!plain.contains("credential-of-"));
        for (const QString& key : PreferenceKeys::secrets)
            QVERIFY2(!plain.contains(key.toUtf8()), qPrintable(key));

        const QString secretsPath = directory + QStringLiteral("/secrets.json");
        // Only the file backend writes secrets.json next to the plain file, with mode 0600 inside
        // a 0700 directory; with the secret service no such file may appear at all.
        if (backend == file) {
            const QByteArray secrets = readAll(secretsPath);
            QVERIFY(secrets.contains("credential-of-accessToken"));
            QCOMPARE(modeOf(secretsPath), 0600);
            QCOMPARE(modeOf(directory), 0700);
        } else {
            QVERIFY(!QFile::exists(secretsPath));
        }
    }

    // A private file that was made readable to others is taken back to the owner alone.
    void fileBackendTakesBackAWidenedFile()
    {
        auto store = makeStore(file, m_dir->path());
        QCoro::waitFor(store->setString(PreferenceKeys::accessToken, QStringLiteral("a")));
        const QString path = m_dir->filePath(QStringLiteral("secrets.json"));
        // Widens the secret file to 0644, readable by group and others.
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // The read still succeeds, and afterwards the file mode is back to 0600.
        QCOMPARE(
            QCoro::waitFor(store->getString(PreferenceKeys::accessToken)), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(modeOf(path), 0600);
    }

    void damagedSecretFileIsAFailure()
    {
        auto store = makeStore(file, m_dir->path());
        QFile damaged(m_dir->filePath(QStringLiteral("secrets.json")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // A truncated JSON object, so the secret file cannot be parsed.
        damaged.write("{\"accessToken\": ");
        damaged.close();
        // The awaited read must fail, and its message must contain "is damaged".
        const QString failure = QCoro::waitFor(failureOf(store->getString(PreferenceKeys::accessToken)));
        QVERIFY2(failure.contains(QStringLiteral("is damaged")), qPrintable(failure));
        // Plain values are not affected.
        QCoro::waitFor(store->setString(PreferenceKeys::deviceId, QStringLiteral("d")));
        QCOMPARE(
            QCoro::waitFor(store->getString(PreferenceKeys::deviceId)), std::optional<QString>(QStringLiteral("d")));
    }

private:
    SecretServiceSession m_session;
    // Held in an optional so that init and cleanup can create and delete the directory for each
    // test function.
    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(PreferenceStoreTest)
#include "PreferenceStoreTest.moc"
