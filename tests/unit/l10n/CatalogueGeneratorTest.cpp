/*
 * Runs the localisation catalogue generator script as a separate process over fixture folders and
 * checks the result. A faulty fixture must make it exit with code 1, name the fault on standard
 * error and write nothing. The valid fixture must pass a check-only run silently and, when given
 * an output folder, produce a shared interface plus one class per language. The local generate
 * helper builds the command line, and readText loads generated files so their text can be
 * searched.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one generator run; exitCode stays -1 when the process timed out or did not exit
// normally, and no test expects that value.
struct Run {
    int exitCode = -1;
    QString errors;
};

// Runs the catalogue generator the way the build does, on a fixture folder with languages en and de.
Run generate(const QString& fixture, const QStringList& extraArguments)
{
    QProcess process;
    QStringList arguments{QStringLiteral(WIMSY_L10N_GENERATOR), QStringLiteral("--source-dir"),
                          QStringLiteral(WIMSY_L10N_FIXTURES) + u'/' + fixture};
    // Fixture-specific options come before the language codes, and the expected faults show
    // de.json being checked against en.json.
    arguments << extraArguments << QStringLiteral("en") << QStringLiteral("de");
    process.start(QStringLiteral(WIMSY_PYTHON), arguments);
    // Waits at most 60 seconds; on a timeout or crash the default Run is returned, so the exit
    // code comparison fails instead of the test hanging.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QString readText(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened yields an empty string, so the contains checks
    // below fail rather than crash.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class CatalogueGeneratorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rejectsInconsistentLanguages_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expectedFault");

        // Each row names a fixture folder and a fragment that must appear somewhere in standard
        // error, so other lines around the fault are allowed.
        QTest::newRow("missing key") << "missing_key" << R"(de.json: missing key "farewell")";
        QTest::newRow("extra key") << "extra_key" << R"(de.json: extra key "welcome" that en.json does not define)";
        QTest::newRow("changed placeholder")
            << "changed_placeholder" << R"(de.json: "greeting" has placeholders ['%d'] but en.json has ['%@'])";
        QTest::newRow("lost placeholder")
            << "lost_placeholder" << R"(de.json: "too_short" has placeholders [] but en.json has ['%d'])";
        QTest::newRow("key twice") << "duplicate_key" << R"(de.json: key "farewell" is defined more than once)";
        QTest::newRow("value not a text") << "not_a_text" << R"(de.json: the value of "farewell" is not a text)";
        QTest::newRow("broken JSON") << "broken_json" << "de.json: not valid UTF-8 JSON";
        QTest::newRow("language file missing") << "missing_language" << "de.json: missing";
    }
    void rejectsInconsistentLanguages()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, expectedFault);
        QTemporaryDir output;
        QVERIFY(output.isValid());

        const Run run = generate(fixture, {QStringLiteral("--output-dir"), output.path()});

        QCOMPARE(run.exitCode, 1);
        // When the fragment is missing, the whole error output is printed as the failure message.
        QVERIFY2(run.errors.contains(expectedFault), qPrintable(run.errors));
        // A failed check leaves nothing for the build to compile.
        QVERIFY(QDir(output.path()).isEmpty());
    }

    void checkOnlyAcceptsConsistentLanguages()
    {
        // Without --output-dir the run only checks; passing means exit code 0 and nothing at all
        // on standard error.
        const Run run = generate(QStringLiteral("valid"), {QStringLiteral("--check-only")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors, QString());
    }

    void generatesOneClassPerLanguage()
    {
        QTemporaryDir output;
        QVERIFY(output.isValid());

        const Run run = generate(QStringLiteral("valid"), {QStringLiteral("--output-dir"), output.path()});
        QCOMPARE(run.exitCode, 0);

        const QString dir = output.path() + QStringLiteral("/l10n/");
        const QString interface = readText(dir + QStringLiteral("AppLocalizations.h"));
        // The interface declares the accessors in the order greeting, farewell, too_short, unlike
        // the sorted lookup table checked below.
        QVERIFY(interface.contains(QStringLiteral("    virtual QString greeting() const = 0;\n"
                                                  "    virtual QString farewell() const = 0;\n"
                                                  "    virtual QString too_short() const = 0;\n")));
        QVERIFY(readText(dir + QStringLiteral("AppLocalizationsEn.h"))
                    .contains(QStringLiteral("class AppLocalizationsEn final : public AppLocalizations {")));
        // Texts are written as ASCII with universal character names, so the compiler's source
        // character set never matters.
        QVERIFY(readText(dir + QStringLiteral("AppLocalizationsDe.cpp"))
                    .contains(QStringLiteral("QString AppLocalizationsDe::greeting() const\n"
                                             "{\n"
                                             "    return QStringLiteral(\"Gr\\u00FC\\u00DF dich, %@\");\n"
                                             "}\n")));
        // The lookup by name searches a table sorted by key.
        const QString source = readText(dir + QStringLiteral("AppLocalizations.cpp"));
        // indexOf gives -1 for a missing entry, so farewell >= 0 together with the strict ordering
        // proves all three entries are present and sorted.
        const qsizetype farewell = source.indexOf(QStringLiteral("{u\"farewell\", &AppLocalizations::farewell}"));
        const qsizetype greeting = source.indexOf(QStringLiteral("{u\"greeting\", &AppLocalizations::greeting}"));
        const qsizetype tooShort = source.indexOf(QStringLiteral("{u\"too_short\", &AppLocalizations::too_short}"));
        QVERIFY(farewell >= 0 && farewell < greeting && greeting < tooShort);
    }
};

QTEST_GUILESS_MAIN(CatalogueGeneratorTest)
#include "CatalogueGeneratorTest.moc"
