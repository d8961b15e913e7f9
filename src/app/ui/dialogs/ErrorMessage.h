#pragma once

#include "core/exceptions/AppException.h"

#include <QString>

class AppLocalizations;

// The text the user sees for a failure: the backend's error code when it sent one, else the class.
QString errorMessage(const AppException& exception, const AppLocalizations& localizations);
// The same in the language of the screens.
QString errorMessage(const AppException& exception);
