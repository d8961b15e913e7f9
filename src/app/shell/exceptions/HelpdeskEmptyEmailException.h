/*
 * Declares HelpdeskEmptyEmailException over AppException; errorMessage shows it as
 * email_cannot_be_empty.
 */
#pragma once

#include "shell/exceptions/AppException.h"

WIMSY_EXCEPTION(HelpdeskEmptyEmailException, AppException);
