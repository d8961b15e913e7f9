#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The pictures the screens loaded from the network (subject pictures need the bearer header, so
// they are fetched by the station, not by the image views), by URL. A changed picture is evicted so
// the next view fetches it again.
class NetworkImageCache {
public:
    std::optional<QByteArray> find(const QString& url) const;
    void insert(const QString& url, QByteArray bytes);
    void evict(const QString& url);

private:
    // Image providers read it from the scene graph's loader threads.
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_images;
};
