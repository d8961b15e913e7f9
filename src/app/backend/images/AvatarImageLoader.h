#pragma once

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>

class HttpClient;
class NetworkImageCache;
class PreferenceStore;

// A subject's uploaded picture: from the cache, or fetched by the station with the account's
// authorization (renewed like any call), so no token ever travels in a picture's URL.
class AvatarImageLoader {
public:
    AvatarImageLoader(std::shared_ptr<HttpClient> client, std::shared_ptr<PreferenceStore> preferences,
        std::shared_ptr<NetworkImageCache> cache);

    // The picture's bytes; nothing (with a log line) when it cannot be had. Runs on the UI loop.
    QCoro::Task<std::optional<QByteArray>> load(QString subjectId);

private:
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<NetworkImageCache> m_cache;
};
