#include "app/MyAppRunner.h"

#include "app/MyAppState.h"
#include "core/BuildVariant.h"

#include <QQmlEngine>
#include <QQuickView>

void MyAppRunner::run(QQuickView& window)
{
    auto* state = new MyAppState(&window);
    state->initState();

    window.setTitle(QStringLiteral("Wimsy Lite ") + BuildVariant::current().variant);
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Wimsy/app/MyApp.qml")));
}
