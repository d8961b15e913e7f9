#pragma once

#include "ui/forms/AuthError.h"

#include <QRegularExpression>
#include <QString>

// The rules of the account forms (sign-in, registration, password reset, change password, the
// helpdesk's e-mail). Each rule takes an allow-empty flag: while the user types into a field for
// the first time an empty text is no error yet. A form that is submitted checks with empty text
// never allowed (FormField::validateForSubmit), so an empty field never reaches the backend.
class FormValidator {
public:
    // Lengths count UTF-16 code units, as the backend counts them.
    static constexpr int minimumPasswordLength = 8;
    static constexpr int maximumPasswordLength = 50;

    // The whole text, without surrounding white space, must be one address: a dot-atom or a quoted
    // local part, "@", and a dot-atom or a domain literal (the addr-spec of RFC 822, without comments).
    static AuthError emailValidationError(const QString& text, bool allowEmpty);
    static AuthError passwordValidationError(const QString& text, bool allowEmpty);
    // The repeated password follows the password rules first, then must equal the password.
    static AuthError repeatPasswordValidationError(const QString& password, const QString& repeated, bool allowEmpty);

    // One anchored expression, compiled once.
    static const QRegularExpression& emailRegex();
    static bool isEmail(const QString& text);
    // The address as it is sent: the text without surrounding white space.
    static QString normalizedEmail(const QString& text) { return text.trimmed(); }
};
