#pragma once

#include <QString>

// The error codes this backend answers with, a subset of the product backend's table. Each carries
// the English text the error body's "message" holds.
enum class ErrorCode {
    deviceDoesNotExist = 1,
    subjectGroupDoesNotExist = 3,
    fileDoesNotExist = 4,
    userRegistrationError = 5,
    userLoginError = 6,
    internalServerError = 10,
    wrongApiKey = 11,
    tokenDoesNotExist = 12,
    expiredToken = 13,
    badRequestError = 17,
    subjectNotFound = 20,
    pairingCodeNotFound = 21,
    pairingCodeExpired = 22,
    deviceNotFoundInGroup = 23,
    refreshTokenError = 25,
    userAlreadyExistsError = 27,
    badTokenProviderError = 28,
    refreshTokenExpired = 31,
    subjectImageNotFound = 33,
    userNotFoundAuth2 = 39,
    unauthorizedRequest = 41,
    fileExceedsLimit = 42,
    unsupportedPasswordReset = 391,
    invalidPasswordLength = 392,
    notFound = 404,
};

QString errorCodeMessage(ErrorCode code);
