/*
 * Declares RegisterError over AppException; errorMessage gives it the apiErrorCode_5 key.
 */
#pragma once

#include "shell/exceptions/AppException.h"

WIMSY_EXCEPTION(RegisterError, AppException);
