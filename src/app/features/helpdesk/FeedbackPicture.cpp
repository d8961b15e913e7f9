/*
 * Each function forwards to UploadPicture with the feedback limits, 1920 pixels on the longer side
 * and JPEG quality 85, so every feedback picture is prepared with the same settings.
 */
#include "features/helpdesk/FeedbackPicture.h"

#include "backend/images/UploadPicture.h"

QByteArray FeedbackPicture::prepare(const QString& path)
{
    return UploadPicture::prepare(path, maxSide, jpegQuality);
}

QCoro::Task<Result<QByteArray>> FeedbackPicture::prepareInBackground(QString path)
{
    // The Result comes from UploadPicture unchanged, so an unreadable file arrives as a failed
    // Result instead of a throw.
    co_return co_await UploadPicture::prepareInBackground(std::move(path), maxSide, jpegQuality);
}

QImage FeedbackPicture::fitted(const QImage& image)
{
    return UploadPicture::fitted(image, maxSide);
}

QByteArray FeedbackPicture::encoded(const QImage& image)
{
    return UploadPicture::encoded(image, jpegQuality);
}
