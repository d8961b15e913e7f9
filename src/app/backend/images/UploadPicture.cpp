/*
 * Prepares a local picture for upload. It reads the picture with its orientation applied, shrinks
 * it so the longer side fits maxSide, flattens transparency onto white and encodes it as JPEG.
 * prepareInBackground runs the same work on the thread pool and returns a Result instead of
 * throwing. The remaining functions supply the picker's start folder and filter and turn a picked
 * URL into a path.
 */
#include "backend/images/UploadPicture.h"

#include "core/ExecuteSafeAsync.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QtConcurrent>

QByteArray UploadPicture::prepare(const QString& path, int maxSide, int jpegQuality)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppException(QStringLiteral("Not a picture: ") + reader.errorString());
    return encoded(fitted(image, maxSide), jpegQuality);
}

QCoro::Task<Result<QByteArray>> UploadPicture::prepareInBackground(QString path, int maxSide, int jpegQuality)
{
    // Only a Result crosses the thread: nothing is thrown through the future. The work is named
    // before the suspension (a lambda temporary with captures in a suspending expression is freed
    // twice by GCC 12).
    auto work = [path = std::move(path), maxSide, jpegQuality]() {
        return executeSafe<QByteArray>([&]() { return prepare(path, maxSide, jpegQuality); });
    };
    QFuture<Result<QByteArray>> future = QtConcurrent::run(std::move(work));
    co_return co_await future;
}

QImage UploadPicture::fitted(const QImage& image, int maxSide)
{
    // Example: a 4000x3000 picture with maxSide 1024 becomes 1024x768; a picture already within
    // maxSide is kept as it is.
    const QImage scaled = qMax(image.width(), image.height()) <= maxSide
        ? image
        : image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel, so transparent areas are painted over white rather than left to
    // the encoder.
    if (!scaled.hasAlphaChannel())
        return scaled;
    QImage flat(scaled.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return flat;
}

QByteArray UploadPicture::encoded(const QImage& image, int jpegQuality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", jpegQuality);
    return bytes;
}

QUrl UploadPicture::picturesFolder()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QStringList UploadPicture::pictureFilters()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        // Vector and document formats are dropped from the filter.
        if (format != "svg" && format != "svgz" && format != "pdf")
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    }
    // All patterns go into one space-separated filter entry.
    return { patterns.join(QLatin1Char(' ')) };
}

QString UploadPicture::localPath(const QString& source)
{
    const QUrl url(source);
    // A non-file URL or a plain path is returned unchanged.
    return url.isLocalFile() ? url.toLocalFile() : source;
}
