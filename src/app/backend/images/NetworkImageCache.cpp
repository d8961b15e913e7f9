/*
 * Keeps picture bytes by URL; every access takes the same mutex, so reads from loader threads and
 * writes from the UI loop never overlap.
 */
#include "backend/images/NetworkImageCache.h"

#include <QMutexLocker>

std::optional<QByteArray> NetworkImageCache::find(const QString& url) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_images.constFind(url);
    if (found == m_images.constEnd())
        return std::nullopt;
    return *found;
}

void NetworkImageCache::insert(const QString& url, QByteArray bytes)
{
    QMutexLocker lock(&m_mutex);
    m_images.insert(url, std::move(bytes));
}

void NetworkImageCache::evict(const QString& url)
{
    QMutexLocker lock(&m_mutex);
    m_images.remove(url);
}
