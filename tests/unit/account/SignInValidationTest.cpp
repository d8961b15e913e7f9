/*
 * Tests the sign-in form rules: FormValidator's e-mail check, and the e-mail and password errors,
 * with their English texts, that the login, registration and reset-password view models report.
 * Each view-model test first builds a FormServices. FormServices resets the service registry and
 * fills it with a development build variant, English localization, settings and secrets in a
 * temporary directory, and fakes that record calls. The view models are created after it, since
 * they take their services from the registry. All fakes share one CallLog, so a test can check
 * that a rejected form reached none of them, or make one named call fail on purpose.
 */
#include "FakeRepositories.h"

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/RegisterUserUseCase.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "core/platform/PlatformHelper.h"
#include "features/account/LoginViewModel.h"
#include "features/account/RegisterViewModel.h"
#include "features/account/ResetPasswordViewModel.h"
#include "l10n/LocalizationScope.h"
#include "ui/forms/FormValidator.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// This lets AuthError serve as a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(AuthError)

using namespace Qt::StringLiterals;

namespace {

// The services the sign-in view models take from the registry, as fakes that record every call:
// a form that does not validate must not reach any of them.
class FormServices {
public:
    FormServices()
    {
        auto& registry = ServiceRegistry::instance();
        // The registry is emptied first, so nothing registered by an earlier test is still there.
        registry.reset();
        initVariant(BuildVariant::development());
        registry.registerSingletonSafe(std::make_shared<LocalizationScope>(QStringList { QStringLiteral("en") }));
        // Settings and secrets go to files in this object's temporary directory, so every test
        // starts without any and leaves none behind.
        registry.registerSingletonSafe(std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json")))));
        // devices, users and storage stay in locals because RegisterUserUseCase is built from
        // these same instances, so its calls land in the same log as the view model's.
        auto users = std::make_shared<FakeUserRepository>(log);
        auto devices = std::make_shared<FakeDeviceRepository>(log);
        auto storage = std::make_shared<FakeStorageRepository>(log);
        registry.registerSingletonSafe<UserRepository>(users);
        registry.registerSingletonSafe<DeviceRepository>(devices);
        registry.registerSingletonSafe<StorageRepository>(storage);
        registry.registerSingletonSafe<NotificationsRepository>(std::make_shared<FakeNotificationsRepository>(log));
        registry.registerSingletonSafe<GoogleSignInHelper>(std::make_shared<FakeGoogleSignInHelper>(log));
        registry.registerSingletonSafe(std::make_shared<SignInState>());
        registry.registerSingletonSafe<PlatformHelper>(PlatformHelper::instance());
        registry.registerSingletonSafe(std::make_shared<RegisterUserUseCase>(devices, users, storage));
    }
    // The destructor body runs before dir and log are destroyed, so the registered services are
    // released while both still exist.
    ~FormServices() { ServiceRegistry::instance().reset(); }

    QTemporaryDir dir;
    CallLog log;
};

QString repeated(char character, int count)
{
    // The result is count copies of character, used for passwords at and around the length limits.
    return QString(count, QLatin1Char(character));
}

} // namespace

class SignInValidationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emailRule_data();
    void emailRule();
    void passwordRule_data();
    void passwordRule();
    void emailWhileTyping_data();
    void emailWhileTyping();
    void loginSubmitShowsEveryError();
    void registerPasswords_data();
    void registerPasswords();
    void changingThePasswordLeavesTheRepetition();
    void resetSubmitNeverAllowsEmpty();
};

void SignInValidationTest::emailRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<AuthError>("expected");
    const AuthError ok = AuthError::none;
    const AuthError invalid = AuthError::emailInvalid;
    // Only a whole address passes, and surrounding spaces are trimmed. Quoted local parts, escaped
    // quotes and domain literals pass. Words around the address, comments, consecutive dots, a
    // trailing dot, a second at-sign, an inner space or a non-ASCII letter fail.
    QTest::newRow("one letter, at, one letter") << u"a@b"_s << false << ok;
    QTest::newRow("surrounding spaces") << u" a@b.cz "_s << false << ok;
    QTest::newRow("no at-sign") << u"abc"_s << false << invalid;
    QTest::newRow("address after words") << u"call me a@b.cz"_s << false << invalid;
    QTest::newRow("address before words") << u"a@b.cz is mine"_s << false << invalid;
    QTest::newRow("dotted local part") << u"jan.novak+kids@mail.example.cz"_s << false << ok;
    QTest::newRow("quoted local part") << u"\"jan novak\"@example.cz"_s << false << ok;
    QTest::newRow("escaped quote in quoted part") << u"\"a\\\"b\"@example.cz"_s << false << ok;
    QTest::newRow("domain literal") << u"a@[127.0.0.1]"_s << false << ok;
    QTest::newRow("two dots in a row") << u"a..b@example.cz"_s << false << invalid;
    QTest::newRow("trailing dot in domain") << u"a@example."_s << false << invalid;
    QTest::newRow("two at-signs") << u"a@b@c"_s << false << invalid;
    QTest::newRow("comment") << u"(home)a@b.cz"_s << false << invalid;
    QTest::newRow("space inside") << u"a b@c.cz"_s << false << invalid;
    QTest::newRow("outside ASCII") << u"ž@b.cz"_s << false << invalid;
    QTest::newRow("empty, allowed") << QString() << true << ok;
    // Blank text counts as empty, so spaces alone give emailEmpty, not emailInvalid.
    QTest::newRow("empty, not allowed") << QString() << false << AuthError::emailEmpty;
    QTest::newRow("only spaces, not allowed") << u"   "_s << false << AuthError::emailEmpty;
    // allowEmpty excuses only an empty field; a non-empty text that is no address still fails.
    QTest::newRow("invalid, though empty is allowed") << u"x"_s << true << invalid;
}

void SignInValidationTest::emailRule()
{
    QFETCH(QString, text);
    QFETCH(bool, allowEmpty);
    QFETCH(AuthError, expected);
    QCOMPARE(FormValidator::emailValidationError(text, allowEmpty), expected);
}

void SignInValidationTest::passwordRule_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<AuthError>("expected");
    QTest::addColumn<QString>("shown");
    // The bounds are inclusive, 8 to 50. At 7 and 51 both the error and its shown text are
    // checked, with the limit in the message.
    QTest::newRow("7") << repeated('p', 7) << AuthError::passwordShort << u"Too short, the minimum length is 8"_s;
    QTest::newRow("8") << repeated('p', 8) << AuthError::none << QString();
    QTest::newRow("50") << repeated('p', 50) << AuthError::none << QString();
    QTest::newRow("51") << repeated('p', 51) << AuthError::passwordLong << u"Too long, the maximum length is 50"_s;
    // Four emoji are eight UTF-16 code units, as the backend counts them.
    QTest::newRow("four emoji") << u"😀😀😀😀"_s << AuthError::none << QString();
    // An empty password gives the too-short error; there is no separate empty error for it.
    QTest::newRow("empty on submit") << QString() << AuthError::passwordShort
                                     << u"Too short, the minimum length is 8"_s;
}

void SignInValidationTest::passwordRule()
{
    QFETCH(QString, password);
    QFETCH(AuthError, expected);
    QFETCH(QString, shown);
    FormServices services;
    LoginViewModel viewModel;
    // Typing x first makes the field no longer pristine, so the second value is judged as edited
    // text. As emailWhileTyping shows for e-mail, a pristine field that is emptied shows no error.
    viewModel.passwordChanged(u"x"_s);
    viewModel.passwordChanged(password);
    QCOMPARE(viewModel.passwordError(), expected);
    QCOMPARE(viewModel.passwordErrorText(), shown);
}

void SignInValidationTest::emailWhileTyping_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<AuthError>("expected");
    QTest::addColumn<QString>("shown");
    const QString invalidText = u"The email you entered is not in the correct format."_s;
    // A field that never held text shows the format error as soon as one letter is typed. It shows
    // the empty error only after text was deleted. Clearing a field that was never filled shows
    // nothing.
    QTest::newRow("pristine field, one letter") << QStringList { u"a"_s } << AuthError::emailInvalid << invalidText;
    QTest::newRow("letter deleted") << QStringList { u"a"_s, QString() } << AuthError::emailEmpty
                                    << u"E-mail cannot be empty."_s;
    QTest::newRow("pristine field emptied") << QStringList { QString() } << AuthError::none << QString();
    // The error follows the latest text: once the text reads a@b, the earlier format errors are
    // gone.
    QTest::newRow("typed to an address") << QStringList { u"a"_s, u"a@"_s, u"a@b"_s } << AuthError::none << QString();
}

void SignInValidationTest::emailWhileTyping()
{
    QFETCH(QStringList, edits);
    QFETCH(AuthError, expected);
    QFETCH(QString, shown);
    FormServices services;
    LoginViewModel viewModel;
    for (const QString& text : edits)
        viewModel.emailChanged(text);
    QCOMPARE(viewModel.emailError(), expected);
    QCOMPARE(viewModel.emailErrorText(), shown);
    // The view model keeps the last edit, unmodified, as its email value.
    QCOMPARE(viewModel.email(), edits.constLast());
}

// Never touched, then "Login": both fields say what is missing, and nothing is sent.
void SignInValidationTest::loginSubmitShowsEveryError()
{
    FormServices services;
    LoginViewModel viewModel;
    // Submitting a form that was never touched must check both fields as empty, with empty not
    // allowed.
    viewModel.login();
    QCOMPARE(viewModel.emailError(), AuthError::emailEmpty);
    QCOMPARE(viewModel.passwordError(), AuthError::passwordShort);
    QVERIFY(!viewModel.loading());
    // The log lists every fake call. It is printed on failure, so a message shows what a rejected
    // form still reached.
    QVERIFY2(services.log.steps.isEmpty(), qPrintable(services.log.steps.join(u", ")));
}

void SignInValidationTest::registerPasswords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repetition");
    QTest::addColumn<AuthError>("passwordError");
    QTest::addColumn<AuthError>("repetitionError");
    // The repetition gets its own length check, which wins over the comparison: a short or long
    // pair fails on both fields. A differing pair fails only the repetition, and an empty
    // repetition is too short rather than a mismatch.
    QTest::newRow("short, matching") << u"abc"_s << u"abc"_s << AuthError::passwordShort << AuthError::passwordShort;
    QTest::newRow("long, matching") << repeated('q', 51) << repeated('q', 51) << AuthError::passwordLong
                                    << AuthError::passwordLong;
    QTest::newRow("mismatch") << u"password1"_s << u"password2"_s << AuthError::none << AuthError::passwordNotMatch;
    QTest::newRow("repetition missing") << u"password1"_s << QString() << AuthError::none << AuthError::passwordShort;
    QTest::newRow("matching") << u"password1"_s << u"password1"_s << AuthError::none << AuthError::none;
}

void SignInValidationTest::registerPasswords()
{
    QFETCH(QString, password);
    QFETCH(QString, repetition);
    QFETCH(AuthError, passwordError);
    QFETCH(AuthError, repetitionError);
    FormServices services;
    // Registration is not under test here: it would fail at once, unscripted.
    services.log.failing.append(u"getDeviceId"_s);
    RegisterViewModel viewModel;
    // A valid address, so only the password fields decide whether the form passes.
    viewModel.emailChanged(u"a@b.cz"_s);
    viewModel.passwordChanged(password);
    viewModel.repeatPasswordChanged(repetition);
    viewModel.registerUser();
    QCOMPARE(viewModel.passwordError(), passwordError);
    QCOMPARE(viewModel.repeatPasswordError(), repetitionError);
    if (repetitionError == AuthError::passwordNotMatch)
        QCOMPARE(viewModel.repeatPasswordErrorText(), u"Passwords don't match."_s);
    // Only a form that passes goes on to the registration.
    const bool sent = passwordError == AuthError::none && repetitionError == AuthError::none;
    // QTRY_COMPARE keeps processing events until the value matches or it times out, so a
    // registration started asynchronously still shows up. For rejected rows it confirms that
    // getDeviceId never appears.
    QTRY_COMPARE(services.log.steps.contains(u"getDeviceId"_s), sent);
}

// The repetition is checked when it changes, against the password of that moment.
void SignInValidationTest::changingThePasswordLeavesTheRepetition()
{
    FormServices services;
    RegisterViewModel viewModel;
    viewModel.passwordChanged(u"password1"_s);
    viewModel.repeatPasswordChanged(u"password1"_s);
    // After the password changes to password2 the repetition still holds password1, yet shows no
    // error, because nothing re-checked it. Only the next repetition edit compares it with the
    // current password and finds the mismatch.
    viewModel.passwordChanged(u"password2"_s);
    QCOMPARE(viewModel.repeatPasswordError(), AuthError::none);
    viewModel.repeatPasswordChanged(u"password1"_s);
    QCOMPARE(viewModel.repeatPasswordError(), AuthError::passwordNotMatch);
}

// A submitted form never lets an empty field through, even one that was never touched.
void SignInValidationTest::resetSubmitNeverAllowsEmpty()
{
    FormServices services;
    ResetPasswordViewModel viewModel;
    viewModel.emailChanged(QString());
    // Emptying an untouched field shows no error while typing, but the submit below checks it with
    // empty not allowed.
    QCOMPARE(viewModel.emailError(), AuthError::none);
    viewModel.resetPasword();
    QCOMPARE(viewModel.emailError(), AuthError::emailEmpty);
    // A rejected submit never enters the loading state.
    QVERIFY(!viewModel.loading());
}

QTEST_MAIN(SignInValidationTest)
#include "SignInValidationTest.moc"
