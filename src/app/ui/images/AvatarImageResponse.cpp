#include "ui/images/AvatarImageResponse.h"

#include "backend/images/AvatarImageLoader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickTextureFactory>

#include <qcorotask.h>

AvatarImageResponse::AvatarImageResponse(std::shared_ptr<AvatarImageLoader> loader, QString subjectId, QSize requestedSize)
    : m_loader(std::move(loader))
    , m_subjectId(std::move(subjectId))
    , m_requestedSize(requestedSize)
{
    // Made on an image loader thread; the HTTP client only works on the UI loop.
    moveToThread(QCoreApplication::instance()->thread());
    QPointer<AvatarImageResponse> self(this);
    QMetaObject::invokeMethod(this, [self] { if (self) self->start(); }, Qt::QueuedConnection);
}

void AvatarImageResponse::start()
{
    QPointer<AvatarImageResponse> self(this);
    auto task = m_loader->load(m_subjectId);
    QCoro::connect(std::move(task), this, [self](const std::optional<QByteArray>& bytes) {
        if (!self)
            return;
        if (!bytes) {
            self->finish({}, QStringLiteral("The picture could not be loaded"));
            return;
        }
        QImage image = QImage::fromData(*bytes);
        if (image.isNull()) {
            self->finish({}, QStringLiteral("The picture could not be read"));
            return;
        }
        if (self->m_requestedSize.isValid())
            image = image.scaled(self->m_requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        self->finish(std::move(image), {});
    });
}

void AvatarImageResponse::finish(QImage image, QString error)
{
    m_image = std::move(image);
    m_error = std::move(error);
    Q_EMIT finished();
}

QQuickTextureFactory* AvatarImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}
