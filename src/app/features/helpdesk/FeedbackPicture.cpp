#include "features/helpdesk/FeedbackPicture.h"

#include "core/ExecuteSafeAsync.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent>

QByteArray FeedbackPicture::prepare(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppException(QStringLiteral("Not a picture: ") + reader.errorString());
    return encoded(fitted(image));
}

QCoro::Task<Result<QByteArray>> FeedbackPicture::prepareInBackground(QString path)
{
    // Only a Result crosses the thread: nothing is thrown through the future. The work is named
    // before the suspension (a lambda temporary with captures in a suspending expression is freed
    // twice by GCC 12).
    auto work = [path = std::move(path)]() { return executeSafe<QByteArray>([&path]() { return prepare(path); }); };
    QFuture<Result<QByteArray>> future = QtConcurrent::run(std::move(work));
    co_return co_await future;
}

QImage FeedbackPicture::fitted(const QImage& image)
{
    const QImage scaled = qMax(image.width(), image.height()) <= maxSide
        ? image
        : image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!scaled.hasAlphaChannel())
        return scaled;
    QImage flat(scaled.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return flat;
}

QByteArray FeedbackPicture::encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", jpegQuality);
    return bytes;
}
