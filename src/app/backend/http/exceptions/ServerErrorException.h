/*
 * Declares ServerErrorException as a BaseException subclass through the shared macro.
 */
#pragma once

#include "backend/http/exceptions/BaseException.h"

WIMSY_BACKEND_EXCEPTION(ServerErrorException);
