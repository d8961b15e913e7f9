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
};
