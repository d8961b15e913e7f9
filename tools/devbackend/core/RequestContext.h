#pragma once

#include "core/Caller.h"
#include "http/HttpRequest.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

// One request on its way through a resource: the request, its path parameters, its caller and the
// work that may only happen once the request's writes are committed (removing files).
struct RequestContext {
    const HttpRequest& request;
    QHash<QString, QString> pathParameters;
    Caller caller;
    std::vector<std::function<void()>> afterCommit;

    QString parameter(const QString& name) const { return pathParameters.value(name); }
};
