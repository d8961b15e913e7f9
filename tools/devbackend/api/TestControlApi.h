#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

class Router;

// Shortcuts for tests and the demo, under "testcontrol/" and present only when the backend was started
// with --test-control: accounts, devices and subjects made directly, clips added as a camera unit
// would upload them, sessions expired and e-mail addresses verified on demand, push messages sent,
// and what the station sent read back.
class TestControlApi {
public:
    explicit TestControlApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

private:
    HttpResponse createAccount(RequestContext& context);
    HttpResponse createDevice(RequestContext& context);
    HttpResponse createSubject(RequestContext& context);
    HttpResponse addClips(RequestContext& context);
    HttpResponse expireAccessTokens(RequestContext& context);
    HttpResponse verifyEmail(RequestContext& context);
    HttpResponse expirePairingCode(RequestContext& context);
    HttpResponse addSocialIdentity(RequestContext& context);
    HttpResponse feedback(RequestContext& context);
    HttpResponse mails(RequestContext& context);
    HttpResponse pushRegistrations(RequestContext& context);
    HttpResponse push(RequestContext& context);
    HttpResponse requests(RequestContext& context);
    HttpResponse clearRequests(RequestContext& context);
    HttpResponse getSettings(RequestContext& context);
    HttpResponse putSettings(RequestContext& context);

    BackendServices& m_services;
};
