#pragma once

#include <QByteArray>
#include <QString>

// A multipart form with one file field, as a picture upload sends it.
struct MultipartFile {
    QString field = QStringLiteral("file");
    QString fileName;
    QByteArray contentType;
    QByteArray data;

    // Reads the file the user picked; a file that cannot be read throws.
    static MultipartFile fromPath(const QString& path);
    // Bytes the form already holds, named after the picked file; the type is told from the bytes.
    static MultipartFile fromBytes(const QString& path, QByteArray data);

    bool operator==(const MultipartFile&) const = default;
};
