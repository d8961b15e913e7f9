/*
 * Checks that NotificationLocalizations takes its language from the locale name a recording fake
 * platform reports, and that it loads its catalogue only once, on first use. Each case builds a
 * fresh object, so nothing carries over between rows. The second test changes the fake's locale
 * after the first load to show that later changes are ignored.
 */
#include "core/platform/PlatformHelper.h"
#include "l10n/NotificationLocalizations.h"

#include "RecordingPlatformHelper.h"

#include <QtTest>

using FakePlatform = RecordingPlatformHelper;

class NotificationLocalizationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows cover a region suffix, an encoding suffix, and the older iw code that maps to he. A
    // bare two-letter name, a language with no catalogue and the C locale all fall back to en.
    void speaksThePlatformLanguage_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("expected");

        QTest::newRow("German (Germany)") << "de_DE" << "de";
        QTest::newRow("Arabic with encoding") << "ar_EG.UTF-8" << "ar";
        QTest::newRow("old Hebrew code") << "iw_IL" << "he";
        // Only names longer than two characters give their language.
        QTest::newRow("German given as de alone") << "de" << "en";
        QTest::newRow("Greek has no catalogue") << "el_GR" << "en";
        QTest::newRow("C locale") << "C" << "en";
    }
    void speaksThePlatformLanguage()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, expected);
        NotificationLocalizations notifications(std::make_shared<FakePlatform>(localeName));

        QCOMPARE(notifications.localizations().languageCode(), expected);
    }

    // Nothing loads until the first call to localizations(). After that the same object comes back
    // even though the platform now reports de_DE, so the first language, fr, stays.
    void loadsOnceOnFirstNeed()
    {
        const auto platform = std::make_shared<FakePlatform>(QStringLiteral("fr_FR"));
        NotificationLocalizations notifications(platform);
        QVERIFY(!notifications.isLoaded());

        const AppLocalizations* first = &notifications.localizations();
        QVERIFY(notifications.isLoaded());
        platform->setLocaleName(QStringLiteral("de_DE"));

        QCOMPARE(&notifications.localizations(), first);
        QCOMPARE(notifications.localizations().languageCode(), QStringLiteral("fr"));
    }
};

QTEST_GUILESS_MAIN(NotificationLocalizationsTest)
#include "NotificationLocalizationsTest.moc"
