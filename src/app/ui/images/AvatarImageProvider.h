#pragma once

#include <QQuickAsyncImageProvider>

#include <memory>

class AvatarImageLoader;

// "image://avatar/<subject id>": a subject's uploaded picture for the QML image views. The views
// ask from their loader threads; the picture is fetched on the UI loop.
class AvatarImageProvider : public QQuickAsyncImageProvider {
public:
    explicit AvatarImageProvider(std::shared_ptr<AvatarImageLoader> loader);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

private:
    std::shared_ptr<AvatarImageLoader> m_loader;
};
