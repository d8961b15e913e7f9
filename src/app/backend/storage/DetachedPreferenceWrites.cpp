/*
 * Starts preference writes without waiting for them. Both public calls hand their arguments to one
 * coroutine that sets or removes the key and logs any std::exception, because no caller is there
 * to receive it.
 */
#include "backend/storage/DetachedPreferenceWrites.h"

#include "backend/storage/PreferenceStore.h"
#include "logging/Logger.h"

#include <QCoroTask>

namespace {

QCoro::Task<void> write(std::shared_ptr<PreferenceStore> store, QString key, std::optional<QString> value)
{
    try {
        // An empty optional means removal, which is how remove shares this coroutine.
        if (value)
            co_await store->setString(key, *value);
        else
            co_await store->remove(key);
    } catch (const std::exception& error) {
        Logger::error(LogType::flow,
            QStringLiteral("Preference ") + key + QStringLiteral(" not written: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

namespace DetachedPreferenceWrites {

void setString(std::shared_ptr<PreferenceStore> store, QString key, QString value)
{
    write(std::move(store), std::move(key), std::move(value));
}

void remove(std::shared_ptr<PreferenceStore> store, QString key)
{
    write(std::move(store), std::move(key), std::nullopt);
}

} // namespace DetachedPreferenceWrites
