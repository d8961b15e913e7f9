/*
 * Tests LocalizationScope, which picks a catalogue from preferred locales, switches language at
 * run time, sets the layout direction, and serves texts to C++, QML and error messages. Tests that
 * need the scope as a shared service register it in ServiceRegistry, and init and cleanup reset
 * that registry so no scope leaks from one test into the next. Cleanup also restores
 * left-to-right, because setLanguage changes the application-wide layout direction. QTEST_MAIN is
 * used rather than the GUI-less variant because QGuiApplication layout direction and a QML engine
 * are involved.
 */
#include "l10n/AppLocalizationsAr.h"
#include "l10n/AppLocalizationsDe.h"
#include "l10n/AppLocalizationsEn.h"
#include "l10n/AppLocalizationsFr.h"
#include "l10n/LocalizationScope.h"
#include "l10n/LocalizedTexts.h"
#include "FakeRepositories.h"
#include "backend/http/exceptions/GeneralException.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/exceptions/LoginError.h"
#include "core/exceptions/NoInternetException.h"
#include "core/ServiceRegistry.h"
#include "ui/dialogs/ErrorHandler.h"
#include "ui/dialogs/ErrorMessage.h"
#include "ui/navigation/RouterConfiguration.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds an error body with status 400 and the given errorCode, for wrapping in GeneralException.
ErrorResponse body(int code)
{
    ErrorResponse response;
    response.errorCode = code;
    response.status = 400;
    return response;
}

} // namespace

class LocalizationScopeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ServiceRegistry::instance().reset(); }
    void cleanup()
    {
        ServiceRegistry::instance().reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void showsTheFirstSupportedPreferredLanguage()
    {
        const LocalizationScope german({QStringLiteral("de-AT"), QStringLiteral("en-US")});
        QCOMPARE(german.languageCode(), QStringLiteral("de"));
        QVERIFY(dynamic_cast<const AppLocalizationsDe*>(german.localizations().get()));

        // Greek alone has no catalogue, so English is used; the next case shows that a later
        // supported entry is preferred over that fallback.
        const LocalizationScope greek({QStringLiteral("el-GR")});
        QVERIFY(dynamic_cast<const AppLocalizationsEn*>(greek.localizations().get()));

        const LocalizationScope greekThenFrench({QStringLiteral("el-GR"), QStringLiteral("fr-FR")});
        QVERIFY(dynamic_cast<const AppLocalizationsFr*>(greekThenFrench.localizations().get()));

        // The old code iw is reported under its current code he.
        const LocalizationScope oldHebrew({QStringLiteral("iw-IL")});
        QCOMPARE(oldHebrew.languageCode(), QStringLiteral("he"));
    }

    void rightToLeftLanguagesMirrorTheLayout_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Qt::LayoutDirection>("direction");

        QTest::newRow("Arabic") << "ar-SA" << Qt::RightToLeft;
        QTest::newRow("Hebrew") << "he" << Qt::RightToLeft;
        QTest::newRow("Hebrew by its old code") << "iw" << Qt::RightToLeft;
        QTest::newRow("German") << "de" << Qt::LeftToRight;
        QTest::newRow("Japanese") << "ja" << Qt::LeftToRight;
    }
    void rightToLeftLanguagesMirrorTheLayout()
    {
        QFETCH(QString, locale);
        QFETCH(Qt::LayoutDirection, direction);
        LocalizationScope scope({QStringLiteral("en")});

        // setLanguage returns true for any supported locale, and the scope and the whole
        // application must end up with the same direction.
        QVERIFY(scope.setLanguage(locale));

        QCOMPARE(scope.layoutDirection(), direction);
        QCOMPARE(scope.rightToLeft(), direction == Qt::RightToLeft);
        QCOMPARE(QGuiApplication::layoutDirection(), direction);
    }

    void changesOnlyForAnotherSupportedLanguage()
    {
        LocalizationScope scope({QStringLiteral("en")});
        QSignalSpy changed(&scope, &LocalizationScope::localizationsChanged);
        const auto english = scope.localizations();

        // en-AU resolves to the current language, so no signal is emitted and the same catalogue
        // instance is kept.
        QVERIFY(scope.setLanguage(QStringLiteral("en-AU")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(scope.localizations(), english);

        // An unsupported language is refused with false and leaves the current language unchanged.
        QVERIFY(!scope.setLanguage(QStringLiteral("el")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(scope.languageCode(), QStringLiteral("en"));

        // choosePreferredLanguages skips the unsupported el, settles on ar and emits exactly one
        // change.
        scope.choosePreferredLanguages({QStringLiteral("el"), QStringLiteral("ar")});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(scope.languageCode(), QStringLiteral("ar"));
    }

    void screenTextsFollowTheLanguage()
    {
        LocalizationScope scope({QStringLiteral("en")});
        // The texts object stays the same after a language change while its values update in
        // place, so whoever holds the pointer sees the new language; its keys match the catalogue
        // keys one for one.
        LocalizedTexts* texts = scope.of(nullptr);
        QCOMPARE(texts->value(QStringLiteral("settings_title")).toString(), QStringLiteral("Settings"));
        QCOMPARE(texts->keys().size(), AppLocalizations::keys().size());

        QVERIFY(scope.setLanguage(QStringLiteral("ar")));

        QCOMPARE(scope.of(nullptr), texts);
        QCOMPARE(texts->value(QStringLiteral("settings_title")).toString(), AppLocalizationsAr().settings_title());
        QCOMPARE(scope.text(QStringLiteral("yes_button_title")), AppLocalizationsAr().yes_button_title());
    }

    void qmlBindingsReadAndFollowTheCatalogue()
    {
        // The scope is registered so the QML AppLocalizations singleton can reach it, and the
        // import path points the engine at the resource location of the app's QML module.
        auto scope = std::make_shared<LocalizationScope>(QStringList{QStringLiteral("en")});
        ServiceRegistry::instance().registerSingletonSafe(scope);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(":/qt/qml"));
        QQmlComponent component(&engine);
        // The bindings cover a plain text, a %@ filled from a string and from the number 0, a %d
        // filled with 8, and the direction flag.
        component.setData(R"(
            import QtQml
            import Wimsy
            QtObject {
                property string title: AppLocalizations.of(this).settings_title
                property string question: AppLocalizations.formatStringWithOneArgument(
                    AppLocalizations.of(this).pairing_message, "Kitchen")
                property string count: AppLocalizations.formatStringWithOneArgument(
                    AppLocalizations.of(this).videos_count, 0)
                property string tooShort: AppLocalizations.formatStringWithOneNumberArgument(
                    AppLocalizations.of(this).incorrect_entry_too_short, 8)
                property bool mirrored: AppLocalizations.rightToLeft
            })",
                          QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/texts.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        QCOMPARE(object->property("title").toString(), QStringLiteral("Settings"));
        QCOMPARE(object->property("question").toString(), QStringLiteral("Do you want to pair with device Kitchen?"));
        QCOMPARE(object->property("count").toString(), QStringLiteral("Videos: 0"));
        QCOMPARE(object->property("tooShort").toString(), QStringLiteral("Too short, the minimum length is 8"));
        QCOMPARE(object->property("mirrored").toBool(), false);

        // Switching to Hebrew must re-evaluate each binding without recreating the object, and the
        // flag turns true because Hebrew is right-to-left.
        QVERIFY(scope->setLanguage(QStringLiteral("he")));

        const auto hebrew = lookupAppLocalizations(QStringLiteral("he"));
        QCOMPARE(object->property("title").toString(), hebrew->settings_title());
        // The expected text is built by replacing %@ in the Hebrew catalogue text directly, so it
        // does not depend on how the translation is worded.
        QCOMPARE(object->property("question").toString(),
                 hebrew->pairing_message().replace(QStringLiteral("%@"), QStringLiteral("Kitchen")));
        QCOMPARE(object->property("mirrored").toBool(), true);
    }

    void errorsSpeakTheGivenLanguage()
    {
        const AppLocalizationsAr arabic;
        // The expected mapping: login failures and a lost connection have fixed texts, error code
        // 22 has its own text, 10 falls back to the code 500 text, 31 and 99045 map to named
        // texts, and 111 yields an empty string.
        QCOMPARE(errorMessage(LoginError(), arabic), arabic.apiErrorCode_6());
        QCOMPARE(errorMessage(NoInternetException(), arabic), arabic.error_no_connection());
        QCOMPARE(errorMessage(GeneralException(body(22)), arabic), arabic.apiErrorCode_22());
        QCOMPARE(errorMessage(GeneralException(body(10)), arabic), arabic.apiErrorCode_500());
        QCOMPARE(errorMessage(GeneralException(body(31)), arabic), arabic.inactivity_notification());
        QCOMPARE(errorMessage(GeneralException(body(99045)), arabic), arabic.babyTrackerUserUnitsNotFoundError());
        QCOMPARE(errorMessage(GeneralException(body(111)), arabic), QString());
    }

    void errorsWithoutCatalogueSpeakTheScreensLanguage()
    {
        // A French scope is registered, so errorMessage without a catalogue argument and the
        // handler's own text lookups both use French.
        ServiceRegistry::instance().registerSingletonSafe(
            std::make_shared<LocalizationScope>(QStringList{QStringLiteral("fr-CA")}));
        // The fakes share one CallLog; the use case and the router configuration, given here with
        // no routes, are passed only so the ErrorHandler can be constructed.
        CallLog calls;
        auto storage = std::make_shared<FakeStorageRepository>(calls);
        auto devices = std::make_shared<FakeDeviceRepository>(calls);
        auto signInState = std::make_shared<SignInState>();
        ErrorHandler handler(std::make_shared<CleanDataUseCase>(storage, std::make_shared<FakeSubjectsRepository>(calls),
                                 devices, std::make_shared<FakeUserRepository>(calls), signInState),
            devices, std::make_shared<RouterConfiguration>(storage, signInState, QList<Route>()));

        QCOMPARE(errorMessage(LoginError()), AppLocalizationsFr().apiErrorCode_6());
        QCOMPARE(handler.text(QStringLiteral("confirm_button_title")), AppLocalizationsFr().confirm_button_title());
        QVERIFY(dynamic_cast<const AppLocalizationsFr*>(AppLocalizations::of(&handler).get()));
    }
};

QTEST_MAIN(LocalizationScopeTest)
#include "LocalizationScopeTest.moc"
