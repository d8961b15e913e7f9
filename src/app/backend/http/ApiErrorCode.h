/*
 * Declares the station's names for backend error codes and three lookups between a name, its wire
 * number and its message key. The numbers live in a table beside the lookups, not in the
 * enumerators.
 */
#pragma once

#include <QString>

// The backend's error codes. Codes the station does not know read as `unknown`.
enum class ApiErrorCode {
    // Enumerator values have no meaning of their own: converting one to int does not give the
    // backend number, which apiErrorCodeValue gives.
    deviceDoesNotExist,
    userSubjectGroupDoesNotExist,
    subjectGroupDoesNotExist,
    fileDoesNotExist,
    userRegistrationError,
    userLoginError,
    getUserPelvornServerError,
    unauthorizedAccessPelvornServerError,
    internalPelvornServerError,
    wrongApiKey,
    tokenDoesNotExisPelvornServerError,
    expiredJwtToken,
    jwtParsingError,
    unknownAppPelvornServerError,
    jwtUndefinedError,
    badRequestError,
    unauthorizedPelvornServerError,
    userNotFound,
    subjectNotFound,
    pairingCodeNotFound,
    pairingCodeExpired,
    deviceNotFoundInGroup,
    pelvornserverResetPasswordError,
    pelvornserverRefreshTokenError,
    platformNotExists,
    userAlreadyExistsError,
    badTokenProviderError,
    refreshTokenExpired,
    subjectImageNotFound,
    userNotFoundAuth2,
    unauthorizedRequest,
    fileExceededsLimit,
    unathorizedRequestWrongAutentication,
    differentExistingUserPassword,
    timeplanNotFound,
    unsupportedPasswordReset,
    invalidPasswordLength,
    badRequest,
    unathorizedLoginError,
    forbiddenRequest,
    notFound,
    internalServerError,
    // unknown is the fallback of every lookup, and its backend number is -999.
    unknown,
    babyNotFound,
    babyAlreadyExist,
    eventNotFound,
    eventDateBeforeBirthday,
    reminderNotFound,
    reminderDate,
    reminderFinishDateError,
    userUnitsNotFound,
    notificationError,
    schedulingError,
    wimsy2ControllerServiceError,
    amazonS3GeneralError,
    amazonS3ParsingError,
};

// A number with no row gives unknown.
ApiErrorCode apiErrorCodeFromCode(int code);
// The inverse of apiErrorCodeFromCode for every enumerator.
int apiErrorCodeValue(ApiErrorCode code);

// The catalogue key of the code's user message; empty for a code whose message is empty.
QString apiErrorCodeMessageKey(ApiErrorCode code);
