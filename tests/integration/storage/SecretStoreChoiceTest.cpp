#include "PrivateSessionBus.h"
#include "SecretServiceSession.h"
#include "StoreBackends.h"

#include "backend/storage/FallbackSecretStore.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QtTest>

using namespace StoreBackends;

// Which backend the station picks. The cases run in one process on purpose: the first finds no
// bus at all, the second a bus without a secret service, the last the private one, as a machine
// would after a desktop session has started.
class SecretStoreChoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_dir.emplace(); }
    void cleanup() { m_dir.reset(); }

    void usesThePrivateFileWithoutASecretService()
    {
        // A bus address that leads nowhere, whatever the session running the tests has.
        qputenv(
            "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir->filePath(QStringLiteral("no-bus"))));
        const QString path = m_dir->filePath(QStringLiteral("config/secrets.json"));
        FallbackSecretStore store(std::make_shared<KeychainSecretStore>(QStringLiteral("wimsy-test-choice")),
            std::make_shared<FileSecretStore>(path));
        QCoro::waitFor(store.write(QStringLiteral("accessToken"), QStringLiteral("access-1")));
        QVERIFY(!store.usesSecretService());
        QVERIFY(readAll(path).contains("access-1"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("accessToken"))),
            std::optional<QString>(QStringLiteral("access-1")));
    }

    // A session bus without a secret service (a headless session): the bus says so at once, and
    // the station does not wait out the check's ten seconds before its first request.
    void aBusWithoutASecretServiceIsAnsweredAtOnce()
    {
        PrivateSessionBus bareBus;
        const QString failure = bareBus.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bareBus.address().toUtf8());
        const QString path = m_dir->filePath(QStringLiteral("config/secrets.json"));
        FallbackSecretStore store(std::make_shared<KeychainSecretStore>(QStringLiteral("wimsy-test-choice")),
            std::make_shared<FileSecretStore>(path), std::chrono::seconds(10));
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(store.write(QStringLiteral("accessToken"), QStringLiteral("access-3")));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!store.usesSecretService());
        QVERIFY(readAll(path).contains("access-3"));
        bareBus.stop();
    }

    void usesTheSecretServiceWhenOneAnswers()
    {
        const QString failure = m_session.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString path = m_dir->filePath(QStringLiteral("config/secrets.json"));
        const QString service = QStringLiteral("wimsy-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        FallbackSecretStore store(
            std::make_shared<KeychainSecretStore>(service), std::make_shared<FileSecretStore>(path));

        // Two callers before the choice is made: both wait for the one check.
        auto first = store.write(QStringLiteral("accessToken"), QStringLiteral("access-2"));
        auto second = store.write(QStringLiteral("refreshToken"), QStringLiteral("refresh-2"));
        QCoro::waitFor(first);
        QCoro::waitFor(second);

        QVERIFY(store.usesSecretService());
        QVERIFY(!QFile::exists(path));
        KeychainSecretStore direct(service);
        QCOMPARE(QCoro::waitFor(direct.read(QStringLiteral("accessToken"))),
            std::optional<QString>(QStringLiteral("access-2")));
        QCOMPARE(QCoro::waitFor(direct.read(QStringLiteral("refreshToken"))),
            std::optional<QString>(QStringLiteral("refresh-2")));
        // The check leaves nothing behind.
        QCOMPARE(QCoro::waitFor(direct.read(QStringLiteral("secretServiceCheck"))), std::optional<QString>());
    }

private:
    SecretServiceSession m_session;
    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(SecretStoreChoiceTest)
#include "SecretStoreChoiceTest.moc"
