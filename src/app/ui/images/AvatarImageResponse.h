#pragma once

#include <QImage>
#include <QQuickImageResponse>
#include <QSize>
#include <QString>

#include <memory>

class AvatarImageLoader;

// One request of a subject's picture, handed out round: the middle square of the picture with the
// corners transparent, so it shows as a circle on any surface without a shader. It lives on the UI
// loop, where the HTTP client runs; an empty picture with an error text when it cannot be had.
class AvatarImageResponse : public QQuickImageResponse {
    Q_OBJECT
public:
    AvatarImageResponse(std::shared_ptr<AvatarImageLoader> loader, QString subjectId, QSize requestedSize);
    // A picture already read (a photo the user just picked); finished from the event loop.
    AvatarImageResponse(QImage image, QString error);

    // The middle square of the picture at the requested size (else its own), inside a circle.
    static QImage rounded(const QImage& image, QSize requestedSize);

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
