#pragma once

#include "core/exceptions/AppException.h"
#include "core/exceptions/NoInternetException.h"

#include <memory>

// A failed sign-in, registration or reset as the user sees it: no connection as it is, anything
// else as the form's own failure (LoginError, RegisterError, ResetPasswordError), whose text keeps
// the cause for the log.
template <typename Failure> ExceptionPtr signInFailure(const ExceptionPtr& cause)
{
    if (dynamic_cast<const NoInternetException*>(cause.get()))
        return cause;
    return std::make_shared<Failure>(cause ? cause->text() : QString());
}
