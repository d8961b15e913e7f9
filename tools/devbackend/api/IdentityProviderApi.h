#pragma once

#include "core/BackendServices.h"
#include "core/RequestContext.h"
#include "http/HttpResponse.h"
#include "http/UrlEncodedForm.h"

#include <optional>

class Router;

// A small OAuth 2.0 identity provider standing in for Google's, outside the API prefix: an
// authorization page where the user types the e-mail to sign in with, single-use codes bound to a
// PKCE (S256) challenge, and a token endpoint that answers with an ID token that
// "users/login/google" accepts. Only loopback redirect addresses are served: the station listens on
// one for the browser's redirect.
class IdentityProviderApi {
public:
    explicit IdentityProviderApi(BackendServices& services)
        : m_services(services)
    { }
    void addRoutes(Router& router);

private:
    HttpResponse authorizationPage(RequestContext& context);
    HttpResponse authorize(RequestContext& context);
    HttpResponse token(RequestContext& context);

    // Why the authorization request cannot be served, or nothing when it can.
    std::optional<QString> refusal(const UrlEncodedForm& parameters) const;
    static bool isLoopbackRedirect(const QString& redirectUri);
    static HttpResponse page(int status, const QString& title, const QString& body);
    static HttpResponse redirect(const QString& redirectUri, const QList<QPair<QString, QString>>& parameters);
    static HttpResponse tokenError(const char* error);

    BackendServices& m_services;
};
