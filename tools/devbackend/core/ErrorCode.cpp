/*
 * Gives each error code the fixed English text that error bodies carry as their message and that
 * ApiError uses for its what() text.
 */
#include "core/ErrorCode.h"

QString errorCodeMessage(ErrorCode code)
{
    // Each enumerator has its own case and there is no default, so only values outside the
    // enumerators, such as ErrorCode(2), fall through to the final return.
    switch (code) {
    case ErrorCode::deviceDoesNotExist:
        return QStringLiteral("Device doesn't exist.");
    case ErrorCode::subjectGroupDoesNotExist:
        return QStringLiteral("Child group doesn't exist.");
    case ErrorCode::fileDoesNotExist:
        return QStringLiteral("File doesn't exist.");
    case ErrorCode::userRegistrationError:
        return QStringLiteral("Registration has failed or user already exists.");
    case ErrorCode::userLoginError:
        return QStringLiteral("Login has failed.");
    case ErrorCode::internalServerError:
        return QStringLiteral("Internal server error.");
    case ErrorCode::wrongApiKey:
        return QStringLiteral("App provided wrong API key.");
    case ErrorCode::tokenDoesNotExist:
        return QStringLiteral("Token doesn't exist.");
    case ErrorCode::expiredToken:
        return QStringLiteral("Access token has expired.");
    // DevBackend also uses this code for its 405 answers and for refusals other than 413, and
    // ApiError::badRequest uses it too.
    case ErrorCode::badRequestError:
        return QStringLiteral("Bad HTTP request.");
    case ErrorCode::subjectNotFound:
        return QStringLiteral("Child not found.");
    case ErrorCode::pairingCodeNotFound:
        return QStringLiteral("Pairing code not found.");
    case ErrorCode::pairingCodeExpired:
        return QStringLiteral("Pairing code has expired.");
    case ErrorCode::deviceNotFoundInGroup:
        return QStringLiteral("Device not found in the specified group.");
    case ErrorCode::refreshTokenError:
        return QStringLiteral("Invalid refresh token.");
    case ErrorCode::userAlreadyExistsError:
        return QStringLiteral("The user already exists.");
    case ErrorCode::badTokenProviderError:
        return QStringLiteral("Bad token provider.");
    case ErrorCode::refreshTokenExpired:
        return QStringLiteral("Refresh token has expired.");
    case ErrorCode::subjectImageNotFound:
        return QStringLiteral("Child image not found.");
    case ErrorCode::userNotFoundAuth2:
        return QStringLiteral("Unable to reset the password. User not found.");
    case ErrorCode::unauthorizedRequest:
        return QStringLiteral("Unauthorized request.");
    case ErrorCode::fileExceedsLimit:
        return QStringLiteral("Provided file exceeds allowed limit.");
    case ErrorCode::unsupportedPasswordReset:
        return QStringLiteral("Password reset is not supported by the related sign-up channel.");
    case ErrorCode::invalidPasswordLength:
        return QStringLiteral("Password is too short.");
    // Code 404 with this text answers paths that no route matches.
    case ErrorCode::notFound:
        return QStringLiteral("Not found.");
    }
    // Reached for an integer cast to ErrorCode that names no enumerator; the error body's
    // errorCode still shows that integer.
    return QStringLiteral("Unknown error.");
}
