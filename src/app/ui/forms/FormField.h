#pragma once

#include "ui/forms/AuthError.h"

#include <QString>

#include <functional>

// One input of an account form: its text, the error shown under it and whether the user has
// edited it yet. The first change of a pristine field never reports an empty text; every later
// change does, and so does a submit.
struct FormField {
    // A rule of FormValidator: the text and the allow-empty flag.
    using Rule = std::function<AuthError(const QString& text, bool allowEmpty)>;

    QString text;
    AuthError error = AuthError::none;
    bool edited = false;

    // Keeps the new text and validates it.
    void change(const QString& newText, const Rule& rule)
    {
        text = newText;
        error = rule(text, !edited);
        edited = true;
    }
    // Validates with empty text not allowed; true when the field passes.
    bool validateForSubmit(const Rule& rule)
    {
        error = rule(text, false);
        return error == AuthError::none;
    }
};
