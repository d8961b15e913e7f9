#pragma once

#include "core/exceptions/AppException.h"

// A catalogue was asked for a language the station has no texts in. The text names the locale.
WIMSY_EXCEPTION(UnsupportedLocaleException, AppException);
