/*
 * Declares SubjectHasNoPhotoException over AppException; errorMessage shows
 * child_missing_custom_data.
 */
#pragma once

#include "shell/exceptions/AppException.h"

WIMSY_EXCEPTION(SubjectHasNoPhotoException, AppException);
