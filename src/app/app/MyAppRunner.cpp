/*
 * Creates the state object and starts the services through initState. It then wires
 * NotificationsService signals to the window and configures the QML engine before loading the root
 * QML. The import path and the avatar image provider are added before setSource, because the QML
 * loaded there resolves its imports and image URLs through this engine.
 */
#include "app/MyAppRunner.h"

#include "app/MyAppState.h"
#include "backend/images/AvatarImageLoader.h"
#include "backend/push/NotificationsService.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "ui/images/AvatarImageProvider.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

void MyAppRunner::run(QQuickView& window)
{
    // Parented to the window, so the window deletes it.
    auto* state = new MyAppState(&window);
    state->initState();

    // A clicked notification brings the window to the front.
    if (auto notifications = ServiceRegistry::instance().getIfRegistered<NotificationsService>()) {
        QObject::connect(notifications.get(), &NotificationsService::raiseRequested, &window, [&window] {
            window.show();
            window.raise();
            window.requestActivate();
        });
    }
    // For example, a variant string "dev" gives the title "Wimsy Lite dev".
    window.setTitle(QStringLiteral("Wimsy Lite ") + BuildVariant::current().variant);
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Subjects' uploaded pictures: "image://avatar/<subject id>".
    if (auto loader = ServiceRegistry::instance().getIfRegistered<AvatarImageLoader>())
        window.engine()->addImageProvider(QStringLiteral("avatar"), new AvatarImageProvider(std::move(loader)));
    // The root item follows the view's size as the window is resized.
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Wimsy/app/MyApp.qml")));
    // A clicked clip notification opens the recordings over whatever screen is shown, on that clip.
    if (auto notifications = ServiceRegistry::instance().getIfRegistered<NotificationsService>()) {
        QObject::connect(notifications.get(), &NotificationsService::openRecording, &window,
            [&window](const QString& subjectId, const QString& videoId) {
                // The root is looked up at click time; if the QML failed to load it is null and
                // the click is dropped.
                if (QQuickItem* root = window.rootObject())
                    QMetaObject::invokeMethod(
                        root, "openRecording", Q_ARG(QVariant, subjectId), Q_ARG(QVariant, videoId));
            });
    }
}
