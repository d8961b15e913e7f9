#include "DevBackendProcess.h"
#include "PrivateSessionBus.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A running station and everything it printed so far.
struct Station {
    QProcess process;
    QByteArray seen;

    QByteArray output()
    {
        seen += process.readAll();
        return seen;
    }
};

} // namespace

// Stations as the user starts them: the program with its own HOME, against the development backend
// over HTTPS, on a private session bus, all sharing one runtime directory as one user's session does.
class HostTest : public QObject {
    Q_OBJECT

private:
    PrivateSessionBus m_bus;
    DevBackendProcess m_backend;
    QTemporaryDir m_runtime;

    static QString program() { return qEnvironmentVariable("WIMSY_BUILD_DIR") + QStringLiteral("/bin/wimsy-lite"); }

    QProcessEnvironment environment(const QString& home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("WIMSY_VARIANT"), QStringLiteral("DEV"));
        environment.insert(QStringLiteral("WIMSY_BASE_URL"), m_backend.baseUrl().toString());
        environment.insert(QStringLiteral("WIMSY_CA_FILE"), m_backend.certificates()->caCertificateFile());
        environment.insert(QStringLiteral("WIMSY_API_KEY"), m_backend.apiKey());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        return environment;
    }

    // Starts a station and waits until its application runs (the log says so).
    void startStation(Station& station, const QString& home, const QStringList& arguments = {})
    {
        station.process.setProcessEnvironment(environment(home));
        station.process.setProcessChannelMode(QProcess::MergedChannels);
        station.process.start(program(), arguments);
        QVERIFY(station.process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(station.output().contains("AppStarted"), 60000);
    }
    // A second launch with the arguments, in the same HOME: its exit code and output.
    std::pair<int, QByteArray> launch(const QString& home, const QStringList& arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment(home));
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(program(), arguments);
        if (!second.waitForFinished(30000)) {
            second.kill();
            second.waitForFinished();
            return { -1, "did not end" };
        }
        return { second.exitCode(), second.readAll() };
    }
    static void stop(Station& station)
    {
        station.process.terminate();
        if (!station.process.waitForFinished(20000)) {
            station.process.kill();
            station.process.waitForFinished();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_bus.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QString error;
        QVERIFY2(m_backend.start(&error), qPrintable(error));
        QVERIFY(QFile::exists(program()));
    }

    void secondLaunchHandsOverAndEnds()
    {
        QTemporaryDir home;
        Station station;
        startStation(station, home.path());

        // A plain second launch: the running station raises its window; the launch ends at once.
        const auto [raiseCode, raiseOutput] = launch(home.path(), {});
        QVERIFY2(raiseCode == 0, raiseOutput.constData());
        QCOMPARE(station.process.state(), QProcess::Running);

        // The keys arrive as they were given.
        const QByteArray notification = R"({"messageType":"BROADCAST_SUBJECT_CHANGE","extra":{"n":1,"list":[1,"a"]}})";
        const auto [code, launchOutput]
            = launch(home.path(), { QStringLiteral("--remote-notification"), QString::fromUtf8(notification) });
        QVERIFY2(code == 0, launchOutput.constData());
        QTRY_VERIFY_WITH_TIMEOUT(station.output().contains("messageReceived: "), 20000);
        const QByteArray log = station.output();
        const qsizetype at = log.indexOf("messageReceived: ") + qstrlen("messageReceived: ");
        const QByteArray received = log.mid(at, log.indexOf('\n', at) - at).trimmed();
        QCOMPARE(QJsonDocument::fromJson(received).object(), QJsonDocument::fromJson(notification).object());

        // Anything but an object is refused with a message, and reaches nobody.
        const auto [badCode, badOutput] = launch(home.path(), { QStringLiteral("--remote-notification"), "[1]" });
        QCOMPARE(badCode, 2);
        QVERIFY2(badOutput.contains("--remote-notification needs a JSON object"), badOutput.constData());

        // Another installation (another HOME) runs a station of its own.
        QTemporaryDir otherHome;
        Station other;
        startStation(other, otherHome.path());
        QCOMPARE(other.process.state(), QProcess::Running);

        // SIGTERM ends a station cleanly.
        stop(other);
        QCOMPARE(other.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.process.exitCode(), 0);
        stop(station);
        QCOMPARE(station.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.process.exitCode(), 0);
    }

    void firstLaunchWithANotificationTakesItOnceRunning()
    {
        QTemporaryDir home;
        Station station;
        startStation(station, home.path(),
            { QStringLiteral("--remote-notification"), QStringLiteral(R"({"messageType":"BROADCAST_GROUP_CHANGE"})") });
        QTRY_VERIFY_WITH_TIMEOUT(
            station.output().contains("messageReceived: {\"messageType\":\"BROADCAST_GROUP_CHANGE\"}"), 20000);
        stop(station);
        QCOMPARE(station.process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(HostTest)
#include "HostTest.moc"
