#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

class Router;

// Push registrations: a device's push token, per-subject subscriptions and group broadcast topics; and
// a camera unit's status report, pushed to the channels that subscribed to its subject.
class NotificationApi {
public:
    explicit NotificationApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

private:
    HttpResponse updateToken(RequestContext& context);
    HttpResponse subscribeSubject(RequestContext& context);
    HttpResponse unsubscribeSubject(RequestContext& context);
    HttpResponse subscribeBroadcast(RequestContext& context);
    HttpResponse unsubscribeBroadcast(RequestContext& context);
    HttpResponse status(RequestContext& context);

    // The key a registration is kept under: the session's device, or the session itself.
    static QString deviceKey(const RequestContext& context);

    BackendServices& m_services;
};
