/*
 * Checks two inputs of the demo start: StartOptions::parse reading the --monitor option from the
 * argument list, and DemoAccount::fromFile reading the demo account's sign-in file. Both report
 * problems through an error string passed by pointer. Each case checks the returned value and that
 * string together.
 */
#include "core/StartOptions.h"
#include "features/splash/DemoAccount.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// What the demo starts from: the `--monitor` start option and the private file of the demo account.
class DemoStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The value may follow --monitor as the next argument or after =. "all" sets all, and a comma
    // list gives ids. A missing value, or a list of nothing but commas, leaves monitor unset and
    // fills in the error. Unrelated options such as -platform xcb do not disturb the parse.
    void monitorOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList { "wimsy-lite" } << false << false << QStringList {} << false;
        QTest::newRow("all") << QStringList { "wimsy-lite", "--monitor", "all" } << true << true << QStringList {} << false;
        QTest::newRow("ids") << QStringList { "wimsy-lite", "--monitor", "a1,b2" } << true << false << QStringList { "a1", "b2" } << false;
        QTest::newRow("with =") << QStringList { "wimsy-lite", "--monitor=c3" } << true << false << QStringList { "c3" } << false;
        QTest::newRow("other options kept apart") << QStringList { "wimsy-lite", "-platform", "xcb", "--monitor", "all" } << true << true << QStringList {} << false;
        QTest::newRow("no value") << QStringList { "wimsy-lite", "--monitor" } << false << false << QStringList {} << true;
        QTest::newRow("only commas") << QStringList { "wimsy-lite", "--monitor", ",," } << false << false << QStringList {} << true;
    }
    void monitorOption()
    {
        QFETCH(QStringList, arguments);
        QString error;
        const StartOptions options = StartOptions::parse(arguments, &error);
        // The error flag is checked on every row, so a good row also proves that the error string
        // stays empty. all and ids are compared only when monitor is set.
        QTEST(options.monitor.has_value(), "asked");
        QTEST(!error.isEmpty(), "error");
        if (options.monitor) {
            QTEST(options.monitor->all, "all");
            QTEST(options.monitor->subjectIds, "ids");
        }
    }

    // permissions holds the QFileDevice flags to set on the file. errorPart is a piece the error
    // must contain, and it is empty when the file should be accepted. Read access for the group or
    // for others rejects the file with a message naming 0600. A missing password, or content that
    // is not JSON, gives an error naming the missing key.
    void demoAccountFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("errorPart");
        const int owner = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray good = R"({"email":"demo@example.org","password":"Demo-1"})";
        QTest::newRow("private") << good << owner << QStringLiteral("demo@example.org") << QString();
        QTest::newRow("readable by others") << good << (owner | int(QFileDevice::ReadOther)) << QString() << QStringLiteral("0600");
        QTest::newRow("readable by the group") << good << (owner | int(QFileDevice::ReadGroup)) << QString() << QStringLiteral("0600");
        QTest::newRow("no password") << QByteArray(R"({"email":"demo@example.org"})") << owner << QString() << QStringLiteral("\"password\"");
        QTest::newRow("not JSON") << QByteArray("email=demo") << owner << QString() << QStringLiteral("\"email\"");
    }
    void demoAccountFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, permissions);
        QFETCH(QString, errorPart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sign-in.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Permissions are set after the file is written and closed, so fromFile sees exactly the
        // mode given by the row.
        QVERIFY(file.setPermissions(QFileDevice::Permissions(permissions)));
        QString error;
        const std::optional<DemoAccount> account = DemoAccount::fromFile(path, &error);
        // Each row expects either an account or an error. On success the email is compared; on
        // failure the error text is checked.
        QCOMPARE(account.has_value(), errorPart.isEmpty());
        if (account)
            QTEST(account->email, "email");
        else
            QVERIFY2(error.contains(errorPart), qPrintable(error));
    }

    void missingDemoFile()
    {
        QString error;
        // A file that does not exist fails with an error that names its path.
        QVERIFY(!DemoAccount::fromFile(QStringLiteral("/nonexistent/sign-in.json"), &error));
        QVERIFY(error.contains(QStringLiteral("/nonexistent/sign-in.json")));
    }
};

QTEST_GUILESS_MAIN(DemoStartTest)
#include "DemoStartTest.moc"
