#pragma once

#include "core/AuthKind.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The resource table: method and path pattern ("wimsy2-controller/v1/devices/{deviceId}") to handler.
class Router {
public:
    using Handler = std::function<HttpResponse(RequestContext&)>;

    struct Route {
        QByteArray method;
        QStringList pattern;
        AuthKind auth;
        Handler handler;
    };

    struct Match {
        const Route* route = nullptr;
        QHash<QString, QString> parameters;
        // The path names a resource, but not for this method.
        bool otherMethod = false;
    };

    void add(const QByteArray& method, const QString& pattern, AuthKind auth, Handler handler);
    // Among the routes whose pattern fits, the one with the most literal segments wins, so
    // "subject/video/all" is not taken for "subject/{subjectId}/video".
    Match match(const QByteArray& method, const QStringList& segments) const;

private:
    static bool fits(const Route& route, const QStringList& segments, QHash<QString, QString>* parameters);
    static int literalCount(const Route& route);

    QList<Route> m_routes;
};
