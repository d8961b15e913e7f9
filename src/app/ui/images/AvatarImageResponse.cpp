/*
 * Each response is moved to the application's main thread and starts from a queued call, so its
 * work and its finished signal happen on that loop. The subject constructor fetches bytes through
 * the loader, decodes them and rounds them. The ready-image constructor only finishes. Both paths
 * end in finish, which stores the image and error text that textureFactory and errorString return.
 */
#include "ui/images/AvatarImageResponse.h"

#include "backend/images/AvatarImageLoader.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickTextureFactory>

#include <qcorotask.h>

AvatarImageResponse::AvatarImageResponse(
    std::shared_ptr<AvatarImageLoader> loader, QString subjectId, QSize requestedSize)
    : m_loader(std::move(loader))
    , m_subjectId(std::move(subjectId))
    , m_requestedSize(requestedSize)
{
    // Made on an image loader thread; the HTTP client only works on the UI loop.
    moveToThread(QCoreApplication::instance()->thread());
    // The QPointer lets the queued call skip a response that was deleted before the loop ran it.
    QPointer<AvatarImageResponse> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->start();
        },
        Qt::QueuedConnection);
}

AvatarImageResponse::AvatarImageResponse(QImage image, QString error)
{
    moveToThread(QCoreApplication::instance()->thread());
    QPointer<AvatarImageResponse> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, image = std::move(image), error = std::move(error)]() mutable {
            if (self)
                self->finish(std::move(image), std::move(error));
        },
        Qt::QueuedConnection);
}

QImage AvatarImageResponse::rounded(const QImage& image, QSize requestedSize)
{
    const int side = qMin(image.width(), image.height());
    // Crops the centred square: for 400 × 300 the side is 300 and the crop starts at x 50, y 0.
    const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    // An invalid requested size keeps the crop's own side; otherwise the larger requested
    // dimension is used, so 64 × 48 gives 64.
    const int target = requestedSize.isValid() ? qMax(requestedSize.width(), requestedSize.height()) : side;
    const QImage scaled
        = target == side ? square : square.scaled(target, target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Premultiplied ARGB filled with transparency keeps the corners outside the circular clip
    // see-through.
    QImage round(target, target, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, target, target));
    painter.setClipPath(circle);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return round;
}

void AvatarImageResponse::start()
{
    QPointer<AvatarImageResponse> self(this);
    auto task = m_loader->load(m_subjectId);
    // Runs when the loader's task finishes; self guards against a response deleted meanwhile. A
    // missing result and undecodable bytes each finish with an empty image and an error text.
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
        self->finish(rounded(image, self->m_requestedSize), {});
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
