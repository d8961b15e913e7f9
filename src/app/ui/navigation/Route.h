#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// One entry of a router's table: the path, the screen's QML file and the construction flags the
// table fixes for it.
struct Route {
    QString path;
    QUrl screen;
    QVariantMap properties;

    // A route to a QML file of the library, named by its path below src/app
    // ("features/splash/SplashScreen.qml").
    static Route toScreen(const QString& path, const char* file, QVariantMap properties = {})
    {
        return { path, QUrl(QStringLiteral("qrc:/qt/qml/Wimsy/") + QLatin1String(file)), std::move(properties) };
    }
};
