#pragma once

#include "backend/http/exceptions/BaseException.h"

// The backend refused the call because of too many attempts in a short time (status 429); it holds
// the caller off for a while, whatever the error body says.
WIMSY_BACKEND_EXCEPTION(TooManyRequestsException);
