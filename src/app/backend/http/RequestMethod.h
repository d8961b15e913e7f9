#pragma once

#include <QString>

#include <optional>

// The HTTP method of an endpoint; sent as its name in upper case. `delete_` is the DELETE method
// (the plain word is taken by the language).
enum class RequestMethod {
    get,
    post,
    put,
    delete_,
    patch,
    head,
};

// "GET", "POST", "PUT", "DELETE", "PATCH", "HEAD".
QString requestMethodName(RequestMethod method);
// Finds a method by name, ignoring case.
std::optional<RequestMethod> requestMethodFromName(const QString& name);
