/*
 * Turns each avatar id into an AvatarImageResponse. A "file/" id is decoded, read and rounded at
 * once on the calling loader thread. Any other id goes as a subject id to the shared loader.
 * fileSource builds such ids, percent-encoding the path.
 */
#include "ui/images/AvatarImageProvider.h"

#include "ui/images/AvatarImageResponse.h"

#include <QImageReader>
#include <QUrl>

AvatarImageProvider::AvatarImageProvider(std::shared_ptr<AvatarImageLoader> loader)
    : m_loader(std::move(loader))
{ }

QQuickImageResponse* AvatarImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    // "file/<percent-encoded path>": a photo the user picked, read here on the loader thread.
    if (id.startsWith(filePrefix())) {
        QImageReader reader(QUrl::fromPercentEncoding(id.mid(filePrefix().size()).toUtf8()));
        // Applies the file's orientation metadata, so a photo stored sideways shows upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull())
            return new AvatarImageResponse(QImage(), reader.errorString());
        return new AvatarImageResponse(AvatarImageResponse::rounded(image, requestedSize), QString());
    }
    return new AvatarImageResponse(m_loader, id, requestedSize);
}

QString AvatarImageProvider::fileSource(const QString& path)
{
    return QStringLiteral("image://avatar/") + filePrefix() + QString::fromLatin1(QUrl::toPercentEncoding(path));
}
