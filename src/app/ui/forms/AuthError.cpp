/*
 * Turns a field's validation result into the text shown under it, taking each text from the
 * localizations. The two length errors fill the catalogue text's one number with FormValidator's
 * minimum or maximum password length.
 */
#include "ui/forms/AuthError.h"

#include "l10n/AppLocalizations.h"
#include "l10n/FormatString.h"
#include "ui/forms/FormValidator.h"

QString authErrorText(AuthError error, const AppLocalizations& localizations)
{
    switch (error) {
    case AuthError::none:
        return {};
    case AuthError::emailEmpty:
        return localizations.email_cannot_be_empty();
    case AuthError::emailInvalid:
        return localizations.feedback_email_invalid();
    case AuthError::passwordShort:
        return formatStringWithOneNumberArgument(
            localizations.incorrect_entry_too_short(), FormValidator::minimumPasswordLength);
    case AuthError::passwordLong:
        return formatStringWithOneNumberArgument(
            localizations.incorrect_entry_too_long(), FormValidator::maximumPasswordLength);
    case AuthError::passwordNotMatch:
        return localizations.error_message_passwords();
    }
    // Reached only for a value outside the enum, and shows nothing.
    return {};
}
