/*
 * Creates the one-file upload for a picture, either from a path on disk or from bytes already
 * held. Both keep only the file name from the path and set a MIME type, and field keeps its
 * default name.
 */
#include "backend/http/MultipartFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <stdexcept>

MultipartFile MultipartFile::fromPath(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened throws std::runtime_error carrying the path and Qt's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "Unable to read the picture " + path.toStdString() + ": " + file.errorString().toStdString());
    MultipartFile upload;
    upload.fileName = QFileInfo(path).fileName();
    // Qt tells the type from the file's name and contents.
    upload.contentType = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    upload.data = file.readAll();
    return upload;
}

MultipartFile MultipartFile::fromBytes(const QString& path, QByteArray data)
{
    MultipartFile upload;
    upload.fileName = QFileInfo(path).fileName();
    // The type comes from the name together with the given bytes; nothing is read from disk.
    upload.contentType = QMimeDatabase().mimeTypeForFileNameAndData(path, data).name().toLatin1();
    upload.data = std::move(data);
    return upload;
}
