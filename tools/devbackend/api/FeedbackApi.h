#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

class Router;

// Feedback from the helpdesk, stored with its picture and log.
class FeedbackApi {
public:
    explicit FeedbackApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

private:
    HttpResponse sendFeedback(RequestContext& context);

    BackendServices& m_services;
};
