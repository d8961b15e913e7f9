#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The text a local notification carries back to its tap: "?" followed by its entries as a URL query
// (each key and value percent-encoded, joined by "&" in the given order).
namespace NotificationPayload {

using Entries = QList<QPair<QString, QString>>;

QString encode(const Entries& entries);
// The entries of a payload; one leading "?" is dropped first.
Entries decode(const QString& payload);
// The value of the first entry with the key, or nothing.
std::optional<QString> value(const Entries& entries, const QString& key);

} // namespace NotificationPayload
