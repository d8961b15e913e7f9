/*
 * Maps a failure to the localized text a dialog shows. keyFor picks a catalogue key: first a
 * too-many-requests failure, then the API error code of a backend exception with a response, then
 * the exception classes in a fixed order. Anything else gets apiErrorCode_8. errorMessage looks
 * the key up in the given localizations or in the default ones.
 */
#include "ui/dialogs/ErrorMessage.h"

#include "backend/http/exceptions/BaseException.h"
#include "backend/http/exceptions/ChangePasswordException.h"
#include "backend/http/exceptions/TooManyRequestsException.h"
#include "core/exceptions/HelpdeskEmptyEmailException.h"
#include "core/exceptions/HelpdeskEmptyMessageException.h"
#include "core/exceptions/HelpdeskInvalidEmailException.h"
#include "core/exceptions/LoginError.h"
#include "core/exceptions/NoInternetException.h"
#include "core/exceptions/RegisterError.h"
#include "core/exceptions/ResetPasswordError.h"
#include "core/exceptions/SubjectHasNoNameException.h"
#include "core/exceptions/SubjectHasNoPhotoException.h"
#include "core/exceptions/UnauthorizedException.h"
#include "l10n/AppLocalizations.h"

namespace {

// True when the exception's dynamic type is T or derives from it.
template <typename T>
bool is(const AppException& exception)
{
    return dynamic_cast<const T*>(&exception) != nullptr;
}

QString keyFor(const AppException& exception)
{
    // Before the error code: the attempt limit's body carries only a generic one ("Bad HTTP request.").
    if (is<TooManyRequestsException>(exception))
        return QStringLiteral("error_too_many_attempts");
    // A backend exception without a parsed response falls through to the class tests below.
    if (const auto* backend = dynamic_cast<const BaseException*>(&exception); backend && backend->errorResponse())
        return apiErrorCodeMessageKey(backend->errorResponse()->apiErrorCode());
    // First match wins, so an exception of several listed classes gets the earliest key.
    if (is<ResetPasswordError>(exception))
        return QStringLiteral("apiErrorCode_39");
    if (is<RegisterError>(exception))
        return QStringLiteral("apiErrorCode_5");
    if (is<LoginError>(exception))
        return QStringLiteral("apiErrorCode_6");
    if (is<HelpdeskEmptyMessageException>(exception))
        return QStringLiteral("feedback_empty_message");
    if (is<HelpdeskInvalidEmailException>(exception))
        return QStringLiteral("email_wrong_format");
    if (is<HelpdeskEmptyEmailException>(exception))
        return QStringLiteral("email_cannot_be_empty");
    if (is<SubjectHasNoPhotoException>(exception))
        return QStringLiteral("child_missing_custom_data");
    if (is<SubjectHasNoNameException>(exception))
        return QStringLiteral("child_missing_name");
    if (is<UnauthorizedException>(exception))
        return QStringLiteral("inactivity_notification");
    if (is<NoInternetException>(exception))
        return QStringLiteral("error_no_connection");
    if (is<ChangePasswordException>(exception))
        return QStringLiteral("apiErrorCode_49");
    // Fallback for any failure that no test above matches.
    return QStringLiteral("apiErrorCode_8");
}

} // namespace

QString errorMessage(const AppException& exception, const AppLocalizations& localizations)
{
    // A code whose message is empty (111) has no key: the dialog then shows an empty title.
    return localizations.text(keyFor(exception));
}

// Uses the localizations AppLocalizations::of returns when given no object.
QString errorMessage(const AppException& exception)
{
    return errorMessage(exception, *AppLocalizations::of());
}
