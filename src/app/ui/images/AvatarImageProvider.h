#pragma once

#include <QQuickAsyncImageProvider>

#include <memory>

class AvatarImageLoader;

// "image://avatar/<subject id>": a subject's uploaded picture for the QML image views, round. The
// views ask from their loader threads; the picture is fetched on the UI loop. A picked photo that
// is not uploaded yet is shown the same way through fileSource(path).
class AvatarImageProvider : public QQuickAsyncImageProvider {
public:
    explicit AvatarImageProvider(std::shared_ptr<AvatarImageLoader> loader);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The image source of a local picture file, shown round as the uploaded pictures are.
    static QString fileSource(const QString& path);

private:
    static QString filePrefix() { return QStringLiteral("file/"); }

    std::shared_ptr<AvatarImageLoader> m_loader;
};
