/*
 * Table-driven test of the function that turns a failure into the text a dialog shows. Each row
 * pairs one exception, held as ExceptionPtr, with the exact text expected, and one test function
 * compares the two. Rows with no backend body check the text chosen by exception class. Rows built
 * with body(code) show that the backend's error code overrides the class, except for
 * TooManyRequestsException, which keeps its own text. A separate slot checks
 * ErrorResponse::fromJson: it ignores unknown keys, but gives no value when status is missing,
 * when errorCode is a string, or when the input is not JSON.
 */
#include "backend/http/exceptions/BadResponseException.h"
#include "backend/http/exceptions/ChangePasswordException.h"
#include "backend/http/exceptions/GeneralException.h"
#include "backend/http/exceptions/NotFoundException.h"
#include "backend/http/exceptions/ServerErrorException.h"
#include "backend/http/exceptions/TooManyRequestsException.h"
#include "core/exceptions/HelpdeskEmptyEmailException.h"
#include "core/exceptions/HelpdeskEmptyMessageException.h"
#include "core/exceptions/HelpdeskInvalidEmailException.h"
#include "core/exceptions/LoginError.h"
#include "core/exceptions/MqttDisconnectedException.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "core/exceptions/NoInternetException.h"
#include "core/exceptions/RegisterError.h"
#include "core/exceptions/ResetPasswordError.h"
#include "core/exceptions/SubjectHasNoNameException.h"
#include "core/exceptions/SubjectHasNoPhotoException.h"
#include "core/exceptions/UnauthorizedException.h"
#include "ui/dialogs/ErrorMessage.h"

#include <QtTest>

// QTest data columns need a registered metatype. Without this, addColumn<ExceptionPtr> and QFETCH
// on that column would not compile.
Q_DECLARE_METATYPE(ExceptionPtr)

namespace {

// Builds the smallest backend body with a given error code. Status is always 400, so only the code
// differs between rows. For example, body(1) inside a NotFoundException yields "Device doesn't
// exist" instead of kUnexpected.
ErrorResponse body(int code)
{
    ErrorResponse response;
    response.errorCode = code;
    response.status = 400;
    return response;
}

// Fallback text for classes that have no message of their own and carry no body.
const QString kUnexpected = QStringLiteral("Ooops. Something unexpected happened.");

} // namespace

class ErrorMessageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row holds a named exception and its expected text. Rows listed before the body(...)
    // rows exercise the class-based choice alone.
    void mapsEachFailureToItsText_data()
    {
        QTest::addColumn<ExceptionPtr>("exception");
        QTest::addColumn<QString>("expected");

        QTest::newRow("reset password") << ExceptionPtr(std::make_shared<ResetPasswordError>())
                                        << QStringLiteral("Unable to reset the password. User not found.");
        QTest::newRow("register") << ExceptionPtr(std::make_shared<RegisterError>())
                                  << QStringLiteral("Registration has failed or user already exists.");
        QTest::newRow("login") << ExceptionPtr(std::make_shared<LoginError>())
                               << QStringLiteral("Login has failed. Please check your credentials and try again.");
        QTest::newRow("empty feedback") << ExceptionPtr(std::make_shared<HelpdeskEmptyMessageException>())
                                        << QStringLiteral("Message cannot be empty.");
        QTest::newRow("invalid e-mail") << ExceptionPtr(std::make_shared<HelpdeskInvalidEmailException>())
                                        << QStringLiteral("E-mail has a wrong format.");
        QTest::newRow("empty e-mail") << ExceptionPtr(std::make_shared<HelpdeskEmptyEmailException>())
                                      << QStringLiteral("E-mail cannot be empty.");
        QTest::newRow("no photo") << ExceptionPtr(std::make_shared<SubjectHasNoPhotoException>())
                                  << QStringLiteral("Please pick photo.");
        QTest::newRow("no name") << ExceptionPtr(std::make_shared<SubjectHasNoNameException>())
                                 << QStringLiteral("Please enter name.");
        QTest::newRow("unauthorized")
            << ExceptionPtr(std::make_shared<UnauthorizedException>())
            << QStringLiteral("Due to your inactivity, you have been automatically logged out to secure your account. "
                              "Please log in again.");
        QTest::newRow("no internet")
            << ExceptionPtr(std::make_shared<NoInternetException>())
            << QStringLiteral("Your device is not connected to the Internet. Please check the connection.");
        QTest::newRow("change password without body")
            << ExceptionPtr(std::make_shared<ChangePasswordException>())
            << QStringLiteral("Your account was recognized as an existing account in our system. However, the "
                              "provided password and its calculated hash does not match with password hash "
                              "registered to the recognized account.");
        // These four HTTP exception classes, built with no body, all fall back to kUnexpected. The
        // class of an HTTP failure alone never picks a specific text.
        QTest::newRow("general without body") << ExceptionPtr(std::make_shared<GeneralException>()) << kUnexpected;
        QTest::newRow("not found without body") << ExceptionPtr(std::make_shared<NotFoundException>()) << kUnexpected;
        QTest::newRow("server error without body") << ExceptionPtr(std::make_shared<ServerErrorException>()) << kUnexpected;
        QTest::newRow("bad response without body") << ExceptionPtr(std::make_shared<BadResponseException>()) << kUnexpected;
        QTest::newRow("no group") << ExceptionPtr(std::make_shared<NoGroupIdFoundException>()) << kUnexpected;
        QTest::newRow("mqtt down") << ExceptionPtr(std::make_shared<MqttDisconnectedException>()) << kUnexpected;
        // A plain AppException still shows kUnexpected, so its own message text never reaches the
        // user.
        QTest::newRow("plain") << ExceptionPtr(std::make_shared<AppException>(QStringLiteral("Some error: x"))) << kUnexpected;

        // The backend's error code wins over the class.
        QTest::newRow("device missing") << ExceptionPtr(std::make_shared<NotFoundException>(body(1)))
                                        << QStringLiteral("Device doesn't exist. Please try again.");
        // Once a body is present, an unmapped code such as 777 gets "An unknown error occurred."
        // rather than kUnexpected.
        QTest::newRow("unknown code") << ExceptionPtr(std::make_shared<BadResponseException>(body(777)))
                                      << QStringLiteral("An unknown error occurred.");
        // Different codes can map to the same text. Code 10 reads like the server-error text, and
        // code 19 reads like the login text.
        QTest::newRow("code 10 shares 500's text") << ExceptionPtr(std::make_shared<ServerErrorException>(body(10)))
                                                   << QStringLiteral("Internal server error.");
        QTest::newRow("code 19 shares 6's text")
            << ExceptionPtr(std::make_shared<GeneralException>(body(19)))
            << QStringLiteral("Login has failed. Please check your credentials and try again.");
        QTest::newRow("code 31 is the inactivity text")
            << ExceptionPtr(std::make_shared<GeneralException>(body(31)))
            << QStringLiteral("Due to your inactivity, you have been automatically logged out to secure your account. "
                              "Please log in again.");
        // Large codes are looked up like small ones. 99060 has no entry and gets the unknown-error
        // text, while 99021 has its own text.
        QTest::newRow("code 99060 is unknown") << ExceptionPtr(std::make_shared<GeneralException>(body(99060)))
                                               << QStringLiteral("An unknown error occurred.");
        QTest::newRow("code 99021") << ExceptionPtr(std::make_shared<GeneralException>(body(99021)))
                                    << QStringLiteral("Date is before baby's birthday.");
        // Code 111 maps to an empty QString, so the caller gets no text at all for it.
        QTest::newRow("code 111 has no text") << ExceptionPtr(std::make_shared<GeneralException>(body(111))) << QString();
        // The attempt limit's body carries a generic code; its own text comes first.
        QTest::newRow("too many attempts") << ExceptionPtr(std::make_shared<TooManyRequestsException>(body(17)))
                                           << QStringLiteral("Too many attempts. Please wait a few minutes and try again.");
        // With or without a body, the attempt-limit class gives the same text, so its body's code
        // is never consulted.
        QTest::newRow("too many attempts without body") << ExceptionPtr(std::make_shared<TooManyRequestsException>())
                                                        << QStringLiteral("Too many attempts. Please wait a few minutes and try again.");
        // With a body, ChangePasswordException shows code 22's text instead of the long class text
        // checked in the "change password without body" row.
        QTest::newRow("change password with body") << ExceptionPtr(std::make_shared<ChangePasswordException>(body(22)))
                                                   << QStringLiteral("Your pairing code has expired.");
    }
    // The QFETCH names must match the column names in the _data slot, or the test aborts.
    void mapsEachFailureToItsText()
    {
        QFETCH(ExceptionPtr, exception);
        QFETCH(QString, expected);
        // errorMessage takes the exception by reference, so the shared pointer is dereferenced
        // here.
        QCOMPARE(errorMessage(*exception), expected);
    }

    void errorBodyIsReadOnlyWithItsRequiredKeys()
    {
        // The unknown "extra" key is tolerated. Code 21 maps to ApiErrorCode::pairingCodeNotFound.
        const auto full = ErrorResponse::fromJson(R"({"message":"m","errorCode":21,"status":404,"path":"/x","extra":1})");
        QVERIFY(full.has_value());
        QCOMPARE(full->apiErrorCode(), ApiErrorCode::pairingCodeNotFound);
        QCOMPARE(full->message.value(), QStringLiteral("m"));
        // The optional exception field stays empty when the key is absent.
        QVERIFY(!full->exception.has_value());
        // A body without status is rejected, even though errorCode alone is present.
        QVERIFY(!ErrorResponse::fromJson(R"({"errorCode":21})").has_value());
        // A string errorCode is rejected rather than converted to a number.
        QVERIFY(!ErrorResponse::fromJson(R"({"errorCode":"21","status":400})").has_value());
        // Non-JSON text, such as an HTML error page, yields no value instead of throwing.
        QVERIFY(!ErrorResponse::fromJson("<html>").has_value());
    }
};

// Runs with a QCoreApplication only, because no widgets or windows are needed.
QTEST_GUILESS_MAIN(ErrorMessageTest)
#include "ErrorMessageTest.moc"
