/*
 * Declares the exception through WIMSY_EXCEPTION; it logs as its class name.
 */
#pragma once

#include "core/exceptions/AppException.h"

WIMSY_EXCEPTION(NoGroupIdFoundException, AppException);
