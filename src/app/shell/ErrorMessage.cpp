/*
 * Maps a failure to the localized text a dialog shows. keyFor picks a catalogue key. A backend
 * exception that carries an error response uses the key of its API error code. Other exceptions
 * are matched by class in a fixed order, and anything unmatched falls back to apiErrorCode_8.
 * errorMessage then looks the key up in the given localizations or, without them, in the default
 * ones.
 */
#include "shell/ErrorMessage.h"

#include "l10n/AppLocalizations.h"
#include "shell/exceptions/BaseException.h"
#include "shell/exceptions/ChangePasswordException.h"
#include "shell/exceptions/HelpdeskEmptyEmailException.h"
#include "shell/exceptions/HelpdeskEmptyMessageException.h"
#include "shell/exceptions/HelpdeskInvalidEmailException.h"
#include "shell/exceptions/LoginError.h"
#include "shell/exceptions/NoInternetException.h"
#include "shell/exceptions/RegisterError.h"
#include "shell/exceptions/ResetPasswordError.h"
#include "shell/exceptions/SubjectHasNoNameException.h"
#include "shell/exceptions/SubjectHasNoPhotoException.h"
#include "shell/exceptions/UnauthorizedException.h"

namespace {

// True when the exception's dynamic type is T or derives from it.
template <typename T>
bool is(const AppException& exception)
{
    return dynamic_cast<const T*>(&exception) != nullptr;
}

QString keyFor(const AppException& exception)
{
    // The backend's error response wins over every class test below; a backend exception without a
    // response falls through to them.
    if (const auto* backend = dynamic_cast<const BaseException*>(&exception); backend && backend->errorResponse())
        return apiErrorCodeMessageKey(backend->errorResponse()->apiErrorCode());
    // Checked in order, so an exception matching several classes gets the first key.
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
