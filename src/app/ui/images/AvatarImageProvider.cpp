#include "ui/images/AvatarImageProvider.h"

#include "ui/images/AvatarImageResponse.h"

AvatarImageProvider::AvatarImageProvider(std::shared_ptr<AvatarImageLoader> loader)
    : m_loader(std::move(loader))
{
}

QQuickImageResponse* AvatarImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    return new AvatarImageResponse(m_loader, id, requestedSize);
}
