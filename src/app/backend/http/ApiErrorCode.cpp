/*
 * One table, kRows, ties each enumerator to its backend number and to the catalogue key of its
 * message. The three lookups scan it linearly, each in its own direction, and fall back to the
 * unknown code's values when nothing matches.
 */
#include "backend/http/ApiErrorCode.h"

#include <array>
#include <utility>

namespace {

struct CodeRow {
    ApiErrorCode value;
    // The number the backend sends.
    int code;
    const char* messageKey;
};

// Each enumerator has one row and no number repeats, so lookups in both directions are
// unambiguous. Keys are not unique: userNotFound (19) reuses userLoginError's key,
// internalPelvornServerError (10) reuses internalServerError's, and the rows from
// notificationError to the end share unknown's. timeplanNotFound (111) has an empty key, so
// apiErrorCodeMessageKey gives an empty string for it rather than the fallback. The numbers skip
// values such as 7, 29 and 30.
constexpr CodeRow kRows[] = {
    { ApiErrorCode::deviceDoesNotExist, 1, "apiErrorCode_1" },
    { ApiErrorCode::userSubjectGroupDoesNotExist, 2, "apiErrorCode_2" },
    { ApiErrorCode::subjectGroupDoesNotExist, 3, "apiErrorCode_3" },
    { ApiErrorCode::fileDoesNotExist, 4, "apiErrorCode_4" },
    { ApiErrorCode::userRegistrationError, 5, "apiErrorCode_5" },
    { ApiErrorCode::userLoginError, 6, "apiErrorCode_6" },
    { ApiErrorCode::getUserPelvornServerError, 8, "apiErrorCode_8" },
    { ApiErrorCode::unauthorizedAccessPelvornServerError, 9, "apiErrorCode_9" },
    { ApiErrorCode::internalPelvornServerError, 10, "apiErrorCode_500" },
    { ApiErrorCode::wrongApiKey, 11, "apiErrorCode_11" },
    { ApiErrorCode::tokenDoesNotExisPelvornServerError, 12, "apiErrorCode_12" },
    { ApiErrorCode::expiredJwtToken, 13, "apiErrorCode_13" },
    { ApiErrorCode::jwtParsingError, 14, "apiErrorCode_14" },
    { ApiErrorCode::unknownAppPelvornServerError, 15, "apiErrorCode_15" },
    { ApiErrorCode::jwtUndefinedError, 16, "apiErrorCode_16" },
    { ApiErrorCode::badRequestError, 17, "apiErrorCode_17" },
    { ApiErrorCode::unauthorizedPelvornServerError, 18, "apiErrorCode_18" },
    { ApiErrorCode::userNotFound, 19, "apiErrorCode_6" },
    { ApiErrorCode::subjectNotFound, 20, "apiErrorCode_20" },
    { ApiErrorCode::pairingCodeNotFound, 21, "apiErrorCode_21" },
    { ApiErrorCode::pairingCodeExpired, 22, "apiErrorCode_22" },
    { ApiErrorCode::deviceNotFoundInGroup, 23, "apiErrorCode_23" },
    { ApiErrorCode::pelvornserverResetPasswordError, 24, "apiErrorCode_24" },
    { ApiErrorCode::pelvornserverRefreshTokenError, 25, "apiErrorCode_25" },
    { ApiErrorCode::platformNotExists, 26, "apiErrorCode_26" },
    { ApiErrorCode::userAlreadyExistsError, 27, "apiErrorCode_27" },
    { ApiErrorCode::badTokenProviderError, 28, "apiErrorCode_28" },
    { ApiErrorCode::refreshTokenExpired, 31, "inactivity_notification" },
    { ApiErrorCode::subjectImageNotFound, 33, "apiErrorCode_33" },
    { ApiErrorCode::userNotFoundAuth2, 39, "apiErrorCode_39" },
    { ApiErrorCode::unauthorizedRequest, 41, "apiErrorCode_41" },
    { ApiErrorCode::fileExceededsLimit, 42, "apiErrorCode_42" },
    { ApiErrorCode::unathorizedRequestWrongAutentication, 43, "apiErrorCode_43" },
    { ApiErrorCode::differentExistingUserPassword, 49, "apiErrorCode_49" },
    { ApiErrorCode::timeplanNotFound, 111, "" },
    { ApiErrorCode::unsupportedPasswordReset, 391, "apiErrorCode_391" },
    { ApiErrorCode::invalidPasswordLength, 392, "apiErrorCode_392" },
    { ApiErrorCode::badRequest, 400, "apiErrorCode_400" },
    { ApiErrorCode::unathorizedLoginError, 401, "apiErrorCode_401" },
    { ApiErrorCode::forbiddenRequest, 403, "apiErrorCode_403" },
    { ApiErrorCode::notFound, 404, "apiErrorCode_404" },
    { ApiErrorCode::internalServerError, 500, "apiErrorCode_500" },
    { ApiErrorCode::unknown, -999, "apiErrorCode_999" },
    { ApiErrorCode::babyNotFound, 99010, "babyTrackerBabyNotFoundError" },
    { ApiErrorCode::babyAlreadyExist, 99011, "babyTrackerBabyAlreadyExistError" },
    { ApiErrorCode::eventNotFound, 99020, "babyTrackerEventNotFoundError" },
    { ApiErrorCode::eventDateBeforeBirthday, 99021, "babyTrackerEventDateBeforeBirthdayError" },
    { ApiErrorCode::reminderNotFound, 99030, "babyTrackerReminderNotFoundError" },
    { ApiErrorCode::reminderDate, 99031, "babyTrackerReminderDateError" },
    { ApiErrorCode::reminderFinishDateError, 99032, "babyTrackerReminderFinishDateError" },
    { ApiErrorCode::userUnitsNotFound, 99045, "babyTrackerUserUnitsNotFoundError" },
    { ApiErrorCode::notificationError, 99050, "apiErrorCode_999" },
    { ApiErrorCode::schedulingError, 99055, "apiErrorCode_999" },
    { ApiErrorCode::wimsy2ControllerServiceError, 99060, "apiErrorCode_999" },
    { ApiErrorCode::amazonS3GeneralError, 99070, "apiErrorCode_999" },
    { ApiErrorCode::amazonS3ParsingError, 99071, "apiErrorCode_999" },
};

} // namespace

// apiErrorCodeFromCode(apiErrorCodeValue(x)) gives x back for every enumerator because the numbers
// are unique.
ApiErrorCode apiErrorCodeFromCode(int code)
{
    for (const CodeRow& row : kRows) {
        if (row.code == code)
            return row.value;
    }
    // Any number outside the table, such as 7 or 29, reads as unknown, and so does -999 itself.
    return ApiErrorCode::unknown;
}

int apiErrorCodeValue(ApiErrorCode code)
{
    for (const CodeRow& row : kRows) {
        if (row.value == code)
            return row.code;
    }
    // Reached only for a value outside the enum, since each enumerator has a row. -999 is
    // unknown's own number, so the result still maps back to unknown.
    return -999;
}

QString apiErrorCodeMessageKey(ApiErrorCode code)
{
    // fromLatin1 suits the keys, which are plain ASCII.
    for (const CodeRow& row : kRows) {
        if (row.value == code)
            return QString::fromLatin1(row.messageKey);
    }
    // The same key as unknown's row, for a value outside the enum.
    return QStringLiteral("apiErrorCode_999");
}
