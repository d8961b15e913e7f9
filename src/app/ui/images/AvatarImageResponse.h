#pragma once

#include <QImage>
#include <QQuickImageResponse>
#include <QSize>
#include <QString>

#include <memory>

class AvatarImageLoader;

// One request of a subject's picture. It lives on the UI loop, where the HTTP client runs; an empty
// picture with an error text when it cannot be had.
class AvatarImageResponse : public QQuickImageResponse {
    Q_OBJECT
public:
    AvatarImageResponse(std::shared_ptr<AvatarImageLoader> loader, QString subjectId, QSize requestedSize);

    QQuickTextureFactory* textureFactory() const override;
    QString errorString() const override { return m_error; }

private:
    void start();
    void finish(QImage image, QString error);

    std::shared_ptr<AvatarImageLoader> m_loader;
    QString m_subjectId;
    QSize m_requestedSize;
    QImage m_image;
    QString m_error;
};
