#pragma once

#include <QString>

class AppLocalizations;

// What the validation of one form field found, shown under the field. `none` shows nothing.
enum class AuthError {
    none,
    emailEmpty,
    emailInvalid,
    passwordShort,
    passwordLong,
    passwordNotMatch,
};

// The text shown under the field; empty for `none`.
QString authErrorText(AuthError error, const AppLocalizations& localizations);
