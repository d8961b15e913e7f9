/*
 * Runs the build's asset-reference check script as a separate Python process over small source
 * files written into a temporary folder. It then compares what the script prints on standard error
 * with the references that should be reported missing. check() lays out the assets and one source
 * file, starts the script, and gathers its exit code and error text into a Run. The data-driven
 * test matches those lines, in order, against the expected messages.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Holds the result of one script run. exitCode stays -1 when a file could not be written or the
// process did not end normally, so such a run fails the exit-code check of every row, which
// expects 0 or 1.
struct Run {
    int exitCode = -1;
    QString errors;
};

// mkpath creates the missing parent folders first, because opening the file for writing does not
// create them. The write counts as a success only if every byte of the content was written.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Runs the build's asset check on one source file against an assets folder that holds
// images/ic_home_add.svg and anim/anim_loading.json.
Run check(const QTemporaryDir& dir, const QString& fileName, const QByteArray& source)
{
    const QString assets = dir.filePath(QStringLiteral("assets"));
    // Both assets are written again on each call. If any of the three writes fails, the default
    // Run with exit code -1 is returned.
    if (!writeFile(assets + QStringLiteral("/images/ic_home_add.svg"), "<svg/>")
        || !writeFile(assets + QStringLiteral("/anim/anim_loading.json"), "{}")
        || !writeFile(dir.filePath(QStringLiteral("src/") + fileName), source))
        return {};
    QProcess process;
    // The interpreter and the script paths come from the WIMSY_PYTHON and WIMSY_ASSET_CHECK
    // macros. The script gets the assets folder after --assets and then the src folder to scan.
    process.start(QStringLiteral(WIMSY_PYTHON),
                  {QStringLiteral(WIMSY_ASSET_CHECK), QStringLiteral("--assets"), assets, dir.filePath(QStringLiteral("src"))});
    // A run that takes longer than 60 seconds, or that crashes, gives the default Run rather than
    // a partial result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class AssetReferenceCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsOnlyMissingAssets_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("missing");

        // A reference to an existing asset, whether given as a relative path or as a qrc URL whose
        // tail names the asset, gives no output and exit code 0.
        QTest::newRow("present picture") << "Menu.qml"
            << QByteArray(R"(AssetImage { asset: "assets/images/ic_home_add.svg" })") << QStringList{};
        QTest::newRow("present animation by URL") << "Busy.qml"
            << QByteArray(R"(LottieAnimation { source: "qrc:/qt/qml/Wimsy/assets/anim/anim_loading.json" })")
            << QStringList{};
        QTest::newRow("misspelt picture") << "Menu.qml"
            << QByteArray("Item {\n  AssetImage { asset: \"assets/images/ic_home_ad.svg\" }\n}")
            << QStringList{"Menu.qml:2: names assets/images/ic_home_ad.svg"};
        QTest::newRow("missing animation") << "Dialogs.qml"
            << QByteArray(R"(show("assets/anim/anim_error.json"))")
            << QStringList{"Dialogs.qml:1: names assets/anim/anim_error.json"};
        QTest::newRow("wrong folder") << "Menu.qml"
            << QByteArray(R"(AssetImage { asset: "assets/anim/ic_home_add.svg" })")
            << QStringList{"Menu.qml:1: names assets/anim/ic_home_add.svg"};
        QTest::newRow("view model in C++") << "HomeMenuItem.cpp"
            << QByteArray(R"(return QStringLiteral("assets/images/ic_home_records.svg");)")
            << QStringList{"HomeMenuItem.cpp:1: names assets/images/ic_home_records.svg"};
        // When two misses share a line, they are expected in the order they appear on it.
        QTest::newRow("two misses on one line") << "Row.qml"
            << QByteArray(R"(pick(on ? "assets/images/ic_on.svg" : "assets/images/ic_off.svg"))")
            << QStringList{"Row.qml:1: names assets/images/ic_on.svg", "Row.qml:1: names assets/images/ic_off.svg"};
        // A name put together at run time cannot be checked; a placeholder in a comment is no name.
        QTest::newRow("name built at run time") << "Avatar.qml"
            << QByteArray(R"(source: "assets/images/avatar" + index + ".svg")") << QStringList{};
        QTest::newRow("placeholder in a comment") << "Style.qml"
            << QByteArray(R"(// given as "assets/images/....svg")") << QStringList{};
        QTest::newRow("other file kinds are not read") << "notes.txt"
            << QByteArray(R"("assets/images/ic_gone.svg")") << QStringList{};
    }
    void reportsOnlyMissingAssets()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, source);
        QFETCH(QStringList, missing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        const Run run = check(dir, fileName, source);

        // Any miss means exit code 1. The error text is split into non-empty lines, and their
        // count must equal the expected count. Each line only has to contain its expected message,
        // so the script may add text around it.
        QCOMPARE(run.exitCode, missing.isEmpty() ? 0 : 1);
        const QStringList lines = run.errors.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), missing.size());
        for (int i = 0; i < missing.size(); ++i)
            QVERIFY2(lines.at(i).contains(missing.at(i)), qPrintable(lines.at(i)));
    }
};

QTEST_GUILESS_MAIN(AssetReferenceCheckTest)
#include "AssetReferenceCheckTest.moc"
