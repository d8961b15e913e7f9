#pragma once

#include <QString>

// Whether a camera unit's dotted version is at least 1.1.0 (the first with the data-saving mode).
// A part that is not a whole number makes the answer false.
bool isAtLeastVersion(const QString& version);
