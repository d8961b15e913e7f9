#pragma once

#include "backend/http/RequestMethod.h"

#include <QString>

// The identity of one backend endpoint: its method and its path below the base URL, with
// placeholders in braces ("wimsy2-controller/v1/devices/{deviceId}").
struct Request {
    RequestMethod method = RequestMethod::get;
    QString basePath;

    bool operator==(const Request&) const = default;
    QString toString() const { return requestMethodName(method) + QLatin1Char(' ') + basePath; }
};
