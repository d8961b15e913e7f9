#pragma once

#include <QString>

#include <memory>

class PreferenceStore;

// Writes the caller does not wait for: it goes on with the value at once, and a failure is only
// logged. The store is kept alive until the write is done.
namespace DetachedPreferenceWrites {

void setString(std::shared_ptr<PreferenceStore> store, QString key, QString value);
void remove(std::shared_ptr<PreferenceStore> store, QString key);

} // namespace DetachedPreferenceWrites
