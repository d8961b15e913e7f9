#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

class Router;

// Device registration, renaming, removal from a group, the group's device list and server settings.
class DeviceApi {
public:
    explicit DeviceApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

private:
    HttpResponse registerDevice(RequestContext& context);
    HttpResponse renameDevice(RequestContext& context);
    HttpResponse deleteDevice(RequestContext& context);
    HttpResponse groupDevices(RequestContext& context);
    HttpResponse settings(RequestContext& context);

    BackendServices& m_services;
};
