/*
 * Declares BadResponseException through the backend exception macro from BaseException.h.
 */
#pragma once

#include "shell/exceptions/BaseException.h"

WIMSY_BACKEND_EXCEPTION(BadResponseException);
