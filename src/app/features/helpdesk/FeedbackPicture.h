#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

// The picture a user attaches to feedback, made fit for sending: turned upright as its camera
// recorded it, at most maxSide pixels on its longer side (never enlarged), transparency laid on
// white, JPEG at jpegQuality.
class FeedbackPicture {
public:
    static constexpr int maxSide = 1920;
    static constexpr int jpegQuality = 85;

    // Reads and prepares the file on the calling thread; throws when it is no readable picture.
    static QByteArray prepare(const QString& path);
    // The same on a worker thread, so the window keeps drawing while a large photo is scaled.
    static QCoro::Task<Result<QByteArray>> prepareInBackground(QString path);

    static QImage fitted(const QImage& image);
    static QByteArray encoded(const QImage& image);
};
