#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A multipart/form-data body split into its parts.
class MultipartForm {
public:
    struct Part {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray data;
    };

    // Nothing when the content type is not multipart/form-data with a boundary, or the body does not
    // follow it.
    static std::optional<MultipartForm> parse(const QByteArray& contentType, const QByteArray& body);

    const Part* part(const QString& name) const;
    const QList<Part>& parts() const { return m_parts; }

private:
    QList<Part> m_parts;
};
