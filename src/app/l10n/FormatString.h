#pragma once

#include <QString>

// The catalogue's only formatting: a text carries at most one placeholder, which the caller fills.
// Every occurrence is replaced; a text without the placeholder comes back unchanged.

// "%@" → the value.
QString formatStringWithOneArgument(const QString& text, const QString& value);
// "%@" → the number in decimal (counts such as "Videos: %@").
QString formatStringWithOneArgument(const QString& text, qint64 value);
// "%d" → the whole number in decimal.
QString formatStringWithOneNumberArgument(const QString& text, qint64 n);
