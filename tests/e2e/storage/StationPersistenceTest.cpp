#include "../../unit/storage/SqliteFile.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Where the station keeps its log database under a given HOME, with no XDG variables set.
QString databasePath(const QString& home)
{
    return home + QStringLiteral("/.local/share/wimsy-lite/Wimsy Lite/wimsy_lite.db");
}

// The station as a user starts it, with its own empty HOME and no desktop session: no display, no
// D-Bus session (so no secret service).
void startStation(QProcess& station, const QString& home, const QStringList& arguments = {}, bool development = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DISPLAY",
             "WAYLAND_DISPLAY", "WIMSY_VARIANT" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    // The development variant also prints every log line on stderr.
    if (development)
        environment.insert(QStringLiteral("WIMSY_VARIANT"), QStringLiteral("DEV"));
    station.setProcessEnvironment(environment);
    station.start(QStringLiteral(WIMSY_STATION_EXECUTABLE), arguments);
}

// The rows of the statement once there are any. The station writes the file while this reads it,
// so a read that finds no table yet is simply tried again; the bound only keeps a broken station
// from hanging the test.
QList<QStringList> waitForRows(const QString& path, const char* sql, QProcess& station)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && station.state() == QProcess::Running) {
        if (QFile::exists(path)) {
            try {
                const auto rows = SqliteFile::rows(path, sql);
                if (!rows.isEmpty())
                    return rows;
            } catch (const std::runtime_error&) { }
        }
        QTest::qWait(50);
    }
    return {};
}

void stop(QProcess& station)
{
    if (station.state() == QProcess::NotRunning)
        return;
    station.terminate();
    if (!station.waitForFinished(10000)) {
        station.kill();
        station.waitForFinished(10000);
    }
}

} // namespace

class StationPersistenceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyHomeGetsTheLogDatabaseWithAppStartedFirst()
    {
        QTemporaryDir home;
        QProcess station;
        startStation(station, home.path());
        QVERIFY2(station.waitForStarted(), qPrintable(station.errorString()));

        const auto first = waitForRows(
            databasePath(home.path()), "SELECT level, type, message FROM logs ORDER BY id LIMIT 1", station);
        const bool stillRunning = station.state() == QProcess::Running;
        stop(station);
        QVERIFY2(stillRunning, station.readAllStandardError().constData());
        QCOMPARE(
            first, (QList<QStringList> { { QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("AppStarted") } }));

        // Nothing the station wrote under the user's config directory carries a credential.
        QDirIterator files(
            home.path() + QStringLiteral("/.config"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            for (const char* key : { "accessToken", "refreshToken", "fcmToken", "serverSettings" })
                QVERIFY2(!content.contains(key), qPrintable(file.fileName()));
        }
    }

    // A damaged log database is reported once; the station, its log viewer included, keeps running.
    void damagedDatabaseDoesNotStopTheStation()
    {
        QTemporaryDir home;
        const QString path = databasePath(home.path());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("these are not the pages of a database\n").repeated(200));
        damaged.close();

        QProcess station;
        startStation(station, home.path(), { QStringLiteral("--logs") }, true);
        QVERIFY2(station.waitForStarted(), qPrintable(station.errorString()));

        // Both the writer and the viewer have met the broken file once this line is out: the viewer
        // logs its failed load.
        QByteArray reported;
        const QDeadlineTimer deadline(60000);
        while (!(reported.contains("Log database write failed") && reported.contains("Unable to load app logs: "))
            && station.state() == QProcess::Running && !deadline.hasExpired()) {
            station.waitForReadyRead(200);
            reported += station.readAllStandardError();
        }
        const bool stillRunning = station.state() == QProcess::Running;
        stop(station);
        reported += station.readAllStandardError();

        QVERIFY2(stillRunning, reported.constData());
        QCOMPARE(reported.count("Log database write failed"), 1);
        QVERIFY2(reported.contains("file is not a database"), reported.constData());
        QVERIFY2(reported.contains("Unable to load app logs: "), reported.constData());
    }
};

QTEST_GUILESS_MAIN(StationPersistenceTest)
#include "StationPersistenceTest.moc"
