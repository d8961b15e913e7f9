#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

// A picture the user picked from a file, made fit for uploading: turned upright as its camera
// recorded it, at most maxSide pixels on its longer side (never enlarged), transparency laid on
// white, JPEG at the given quality. The feedback attachment and the child's photo use it.
class UploadPicture {
public:
    // Reads and prepares the file on the calling thread; throws when it is no readable picture.
    static QByteArray prepare(const QString& path, int maxSide, int jpegQuality);
    // The same on a worker thread, so the window keeps drawing while a large photo is scaled.
    static QCoro::Task<Result<QByteArray>> prepareInBackground(QString path, int maxSide, int jpegQuality);

    static QImage fitted(const QImage& image, int maxSide);
    static QByteArray encoded(const QImage& image, int jpegQuality);

    // Where the picture chooser opens, and the formats it offers (what the station can read, but
    // no vector formats: a photo is asked for).
    static QUrl picturesFolder();
    static QStringList pictureFilters();
    // A chooser's answer (a file URL or a plain path) as a local path.
    static QString localPath(const QString& source);
};
