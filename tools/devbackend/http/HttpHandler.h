#pragma once

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

#include <QString>

// What a connection hands its requests to. Both calls answer every outcome with a response and never
// throw: a request the connection cannot read is still answered in the backend's error format.
class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    virtual HttpResponse handle(const HttpRequest& request) = 0;
    // A request refused before it reached the resources: malformed, oversized, unframed.
    virtual HttpResponse reject(int status, const QString& reason, const HttpRequest& partial) = 0;
};
