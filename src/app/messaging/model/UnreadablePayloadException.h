#pragma once

#include "core/exceptions/AppException.h"

// A publication or record that cannot be read: not JSON, a required key missing or of the wrong
// type, or a name that matches no value of its enumeration. The whole publication is then dropped.
WIMSY_EXCEPTION(UnreadablePayloadException, AppException);
