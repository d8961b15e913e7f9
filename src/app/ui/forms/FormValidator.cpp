#include "ui/forms/FormValidator.h"

namespace {

// RFC 822 in ASCII: an atom is any printable character but the specials ()<>@,;:\".[] ; quoted
// text and domain literals take any character but their delimiters, the backslash and CR, and a
// backslash quotes any one character. Possessive quantifiers: no part can give characters back to
// another, so a long paste fails in one pass instead of backtracking.
QString emailPattern()
{
    const QString atom = QStringLiteral(R"re([!#-'*+\-/-9=?A-Z^-~]++)re");
    const QString dotAtom = atom + QStringLiteral(R"re((?:\.)re") + atom + QStringLiteral(")*+");
    const QString quotedPair = QStringLiteral(R"re(\\[\x00-\x7F])re");
    const QString quoted = QStringLiteral(R"re("(?:[\x00-\x0C\x0E-\x21\x23-\x5B\x5D-\x7F]|)re") + quotedPair
        + QStringLiteral(R"re()*+")re");
    const QString literal
        = QStringLiteral(R"re(\[(?:[\x00-\x0C\x0E-\x5A\x5E-\x7F]|)re") + quotedPair + QStringLiteral(R"re()*+\])re");
    return QStringLiteral(R"re(\A(?:)re") + dotAtom + QLatin1Char('|') + quoted + QStringLiteral(")@(?:") + dotAtom
        + QLatin1Char('|') + literal + QStringLiteral(R"re()\z)re");
}

} // namespace

const QRegularExpression& FormValidator::emailRegex()
{
    static const QRegularExpression expression = [] {
        QRegularExpression compiled(emailPattern());
        compiled.optimize();
        return compiled;
    }();
    return expression;
}

bool FormValidator::isEmail(const QString& text)
{
    return emailRegex().match(normalizedEmail(text)).hasMatch();
}

AuthError FormValidator::emailValidationError(const QString& text, bool allowEmpty)
{
    const QString email = normalizedEmail(text);
    if (email.isEmpty())
        return allowEmpty ? AuthError::none : AuthError::emailEmpty;
    return isEmail(email) ? AuthError::none : AuthError::emailInvalid;
}

AuthError FormValidator::passwordValidationError(const QString& text, bool allowEmpty)
{
    if (text.isEmpty() && allowEmpty)
        return AuthError::none;
    if (text.size() < minimumPasswordLength)
        return AuthError::passwordShort;
    if (text.size() > maximumPasswordLength)
        return AuthError::passwordLong;
    return AuthError::none;
}

AuthError FormValidator::repeatPasswordValidationError(
    const QString& password, const QString& repeated, bool allowEmpty)
{
    const AuthError own = passwordValidationError(repeated, allowEmpty);
    if (own != AuthError::none || repeated.isEmpty())
        return own;
    return repeated == password ? AuthError::none : AuthError::passwordNotMatch;
}
