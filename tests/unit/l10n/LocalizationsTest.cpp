/*
 * Tests the generated catalogues and the helpers around them: normalising language codes, choosing
 * and loading a catalogue through AppLocalizationsDelegate, filling %@ and %d placeholders, and
 * looking texts up by key name. The catalogue-wide tests walk AppLocalizations::keys() and
 * supportedLanguageCodes(), using English as the reference for placeholders and for how much text
 * is left untranslated.
 */
#include "l10n/AppLocalizations.h"
#include "l10n/AppLocalizationsDe.h"
#include "l10n/AppLocalizationsDelegate.h"
#include "l10n/AppLocalizationsEn.h"
#include "l10n/FormatString.h"
#include "l10n/LanguageCode.h"
#include "l10n/UnsupportedLocaleException.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Collects the %@ and %d markers in order of appearance; for example "%d of %@" gives ["%d",
// "%@"]. Comparing these lists means a translation must keep the same placeholders, in the same
// number and order.
QStringList placeholdersOf(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[@d]"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

class LocalizationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosesTheFirstSupportedPreferredLanguage_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");

        // Region, script and POSIX encoding are ignored, Norwegian Bokmål maps to no, and a C
        // locale or an empty list falls back to en. The first supported entry wins even when a
        // later entry is also supported.
        QTest::newRow("German (Austria), then English (US)") << QStringList{"de-AT", "en-US"} << "de";
        QTest::newRow("Greek alone") << QStringList{"el-GR"} << "en";
        QTest::newRow("Greek, then French") << QStringList{"el", "fr-FR"} << "fr";
        QTest::newRow("Hebrew by its old code") << QStringList{"iw"} << "he";
        QTest::newRow("old Hebrew code with region") << QStringList{"iw-IL", "en"} << "he";
        QTest::newRow("script and region ignored") << QStringList{"zh-Hant-TW"} << "zh";
        QTest::newRow("POSIX locale name") << QStringList{"pt_BR.UTF-8"} << "pt";
        QTest::newRow("Norwegian Bokmål") << QStringList{"nb-NO"} << "no";
        QTest::newRow("Arabic (Egypt)") << QStringList{"ar-EG", "en"} << "ar";
        QTest::newRow("English before German") << QStringList{"en-GB", "de"} << "en";
        QTest::newRow("C locale") << QStringList{"C"} << "en";
        QTest::newRow("nothing preferred") << QStringList{} << "en";
    }
    void choosesTheFirstSupportedPreferredLanguage()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        const AppLocalizationsDelegate delegate;

        const QString chosen = delegate.resolveLanguage(preferred);

        QCOMPARE(chosen, expected);
        // The chosen code must also load a catalogue that reports the same code.
        QCOMPARE(delegate.load(chosen)->languageCode(), expected);
    }

    void normalisesLanguageCodes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");

        // Expected normalisation: lower case; only the language part before -, _, . or @; the
        // deprecated iw, in and ji replaced; Nynorsk folded into no like Bokmål; and three-letter
        // codes kept whole.
        QTest::newRow("language only") << "de" << "de";
        QTest::newRow("BCP 47 with region") << "de-AT" << "de";
        QTest::newRow("POSIX with encoding") << "de_AT.UTF-8" << "de";
        QTest::newRow("POSIX with modifier") << "sr_RS@latin" << "sr";
        QTest::newRow("upper case") << "DE-at" << "de";
        QTest::newRow("deprecated Hebrew") << "iw" << "he";
        QTest::newRow("deprecated Indonesian") << "in-ID" << "id";
        QTest::newRow("deprecated Yiddish") << "ji" << "yi";
        QTest::newRow("Nynorsk") << "nn_NO" << "no";
        QTest::newRow("three letters") << "fil-PH" << "fil";
    }
    void normalisesLanguageCodes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(LanguageCode::of(locale), expected);
    }

    void supportsExactlyTheDeclaredLanguages()
    {
        // English is expected first, then the rest alphabetically; the test for untranslated
        // languages relies on English being first.
        const QStringList expected{"en", "ar", "cs", "da", "de", "es", "fi", "fr", "he", "hi", "hu", "it", "ja",
                                   "ko", "ms", "nl", "no", "pl", "pt", "ru", "sk", "sv", "th", "tr", "uk", "zh"};
        QCOMPARE(AppLocalizations::supportedLanguageCodes(), expected);

        const AppLocalizationsDelegate delegate;
        for (const QString& code : expected) {
            // A made-up region suffix must not affect support, while el-GR and the empty string
            // are rejected.
            QVERIFY2(delegate.isSupported(code + QStringLiteral("-XX")), qPrintable(code));
            QCOMPARE(delegate.load(code)->languageCode(), code);
        }
        QVERIFY(!delegate.isSupported(QStringLiteral("el-GR")));
        QVERIFY(!delegate.isSupported(QStringLiteral("")));
    }

    void unsupportedLanguageIsAnErrorNamingTheLocale()
    {
        const AppLocalizationsDelegate delegate;
        // The exception text must quote the locale exactly as given, here "el-GR", and
        // lookupAppLocalizations throws the same exception type for xx.
        try {
            delegate.load(QStringLiteral("el-GR"));
            QFAIL("a Greek catalogue was loaded");
        } catch (const UnsupportedLocaleException& exception) {
            QVERIFY2(exception.text().contains(QStringLiteral("\"el-GR\"")), qPrintable(exception.text()));
        }
        QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleException, lookupAppLocalizations(QStringLiteral("xx")));
    }

    void everyLoadMakesANewCatalogue()
    {
        const AppLocalizationsDelegate delegate;
        // Each load yields a separate object even for the same language, and de-CH still loads the
        // German class.
        const auto first = delegate.load(QStringLiteral("de"));
        const auto second = delegate.load(QStringLiteral("de-CH"));
        QVERIFY(first != second);
        QVERIFY(dynamic_cast<const AppLocalizationsDe*>(second.get()));
        // A freshly made delegate must not ask for a reload.
        QVERIFY(!delegate.shouldReload(AppLocalizationsDelegate()));
    }

    void replacesEveryPlaceholder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        const AppLocalizationsEn english;
        QTest::newRow("pairing_message with Kitchen")
            << english.pairing_message() << "Kitchen" << "Do you want to pair with device Kitchen?";
        // Every %@ is replaced, but the value is not scanned again, so a value of %@ stays
        // literal; %d is left for the number formatter.
        QTest::newRow("twice") << "%@ and %@" << "A" << "A and A";
        QTest::newRow("value holds the placeholder") << "<%@>" << "%@" << "<%@>";
        QTest::newRow("no placeholder") << english.settings_title() << "Kitchen" << "Settings";
        QTest::newRow("number placeholder left alone") << "%d of %@" << "x" << "%d of x";
    }
    void replacesEveryPlaceholder()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(formatStringWithOneArgument(text, value), expected);
    }

    void writesNumbersInDecimal()
    {
        const AppLocalizationsEn english;
        // The number formatter fills every %d in decimal. The -3 case replaces both %d while
        // leaving %@, and a text without %d comes back unchanged.
        QCOMPARE(formatStringWithOneNumberArgument(english.incorrect_entry_too_short(), 8),
                 QStringLiteral("Too short, the minimum length is 8"));
        QCOMPARE(formatStringWithOneNumberArgument(english.incorrect_entry_too_long(), 50),
                 QStringLiteral("Too long, the maximum length is 50"));
        // formatStringWithOneArgument also accepts a number and writes it where %@ stands, which
        // is how these English texts are filled.
        QCOMPARE(formatStringWithOneArgument(english.videos_count(), 0), QStringLiteral("Videos: 0"));
        QCOMPARE(formatStringWithOneArgument(english.records_delete_message(), 12),
                 QStringLiteral("Are you sure you want to delete 12?"));
        QCOMPARE(formatStringWithOneNumberArgument(QStringLiteral("%d, %d, %@"), -3), QStringLiteral("-3, -3, %@"));
        QCOMPARE(formatStringWithOneNumberArgument(english.settings_title(), 8), QStringLiteral("Settings"));
    }

    void looksTextsUpByKeyName()
    {
        const AppLocalizationsEn english;
        // Lookup by key name returns a null QString for unknown or empty keys, and contains is
        // case-sensitive.
        QCOMPARE(english.text(u"confirm_button_title"), QStringLiteral("OK"));
        QCOMPARE(english.text(u"apiErrorCode_999"), QStringLiteral("An unknown error occurred."));
        QCOMPARE(english.text(u"yes_button_title"), english.yes_button_title());
        QCOMPARE(english.text(u"account_delete"), english.account_delete());
        QCOMPARE(english.text(u"no_such_key"), QString());
        QCOMPARE(english.text(u""), QString());
        QVERIFY(english.contains(u"videos_count"));
        QVERIFY(!english.contains(u"Videos_count"));
    }

    void englishKeepsTheShownTexts()
    {
        const AppLocalizationsEn english;
        // There are 311 keys, sorted, so account_delete is first and yes_button_title last. The
        // sample texts pin details such as a trailing space, an emoji outside the Basic
        // Multilingual Plane, an embedded newline and curly quotes.
        QCOMPARE(AppLocalizations::keys().size(), 311);
        QCOMPARE(AppLocalizations::keys().constFirst(), QStringLiteral("account_delete"));
        QCOMPARE(AppLocalizations::keys().constLast(), QStringLiteral("yes_button_title"));
        QCOMPARE(english.install_on_second_device(),
                 QStringLiteral("Now install and run the Wimsy Baby Monitor app on the other device. "));
        QCOMPARE(english.dialog_title_1(), QStringLiteral("Babysitting at your fingertips!\U0001F973"));
        QCOMPARE(english.onboarding_how_it_works_title_wimsy_lite(),
                 QStringLiteral("How does it work? \nYou will need two devices."));
        QCOMPARE(english.noise_sensitivity_level_medium(), QStringLiteral("medium"));
        QCOMPARE(english.monitor_settings_switch_charging(),
                 QStringLiteral("Device \u201CChild\u201D is unplugged from charging."));
        // Every English text must be non-empty, since English is the reference in the checks
        // below.
        for (const QString& key : AppLocalizations::keys())
            QVERIFY2(!english.text(key).isEmpty(), qPrintable(key));
    }

    void everyLanguageHasEveryTextWithItsPlaceholders()
    {
        const AppLocalizationsEn english;
        const AppLocalizationsDelegate delegate;
        for (const QString& code : AppLocalizations::supportedLanguageCodes()) {
            const auto localizations = delegate.load(code);
            for (const QString& key : AppLocalizations::keys()) {
                const QString text = localizations->text(key);
                // A translation made only of whitespace counts as missing.
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(code + u' ' + key));
                QVERIFY2(placeholdersOf(text) == placeholdersOf(english.text(key)), qPrintable(code + u' ' + key));
            }
            // The support team answers in English, so its promise stays English everywhere.
            QCOMPARE(localizations->helpdesk_subtitle(), QStringLiteral("Our 24/7 support team is also available to you."));
        }
    }

    void everyOtherLanguageIsTranslated()
    {
        const AppLocalizationsEn english;
        const AppLocalizationsDelegate delegate;
        QStringList untranslated;
        // mid(1) skips the first supported code, which is English.
        for (const QString& code : AppLocalizations::supportedLanguageCodes().mid(1)) {
            const auto localizations = delegate.load(code);
            qsizetype copies = 0;
            for (const QString& key : AppLocalizations::keys()) {
                // A text counts as a copy only when it equals the English text exactly. A language
                // fails when copies exceed a quarter of the keys: with 311 keys, 77 copies pass
                // (308 is not above 311) and 78 fail (312 is).
                if (localizations->text(key) == english.text(key))
                    ++copies;
            }
            // Names, codes and a few short labels may stay as they are; most texts may not.
            if (copies * 4 > AppLocalizations::keys().size())
                untranslated << QStringLiteral("%1 (%2 English texts)").arg(code).arg(copies);
        }
        // All failing languages are gathered first and then reported together with their copy
        // counts.
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(LocalizationsTest)
#include "LocalizationsTest.moc"
