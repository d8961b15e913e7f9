#pragma once

#include <QString>

// The registration form's values.
struct RegisterUserInput {
    QString email;
    QString password;
    bool newsletterAllowed = false;
};
