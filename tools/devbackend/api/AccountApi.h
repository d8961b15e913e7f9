#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"

class Router;

// Sign-in, registration, the signed-in user and session renewal.
class AccountApi {
public:
    explicit AccountApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

private:
    HttpResponse login(RequestContext& context);
    HttpResponse registerFree(RequestContext& context);
    HttpResponse upgradeAnonymous(RequestContext& context);
    HttpResponse socialLogin(RequestContext& context, const QString& provider);
    HttpResponse resetPassword(RequestContext& context);
    HttpResponse getUser(RequestContext& context);
    HttpResponse deleteUser(RequestContext& context);
    HttpResponse changePassword(RequestContext& context);
    HttpResponse updateNewsletter(RequestContext& context);
    HttpResponse sendVerification(RequestContext& context);
    HttpResponse refreshToken(RequestContext& context);

    // Joins the device to the account's group and answers the account with a new session.
    HttpResponse signIn(const QString& userUuid, const QString& deviceUuid);
    bool newsletterQuery(const RequestContext& context) const;

    BackendServices& m_services;
};
