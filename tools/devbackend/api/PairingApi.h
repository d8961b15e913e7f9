#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

class Router;

// Pairing codes: a device of an account asks for a five-digit code, a new device consumes it and joins
// the account's group.
class PairingApi {
public:
    explicit PairingApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

private:
    HttpResponse generate(RequestContext& context);
    HttpResponse consume(RequestContext& context);
    HttpResponse remove(RequestContext& context);

    QString uniqueCode(qint64 nowMs);

    BackendServices& m_services;
};
