/*
 * Declares the backend object, which owns the shared services and the resource objects for one run
 * and serves the connections as their HttpHandler. It is built before listening; setBaseUrl is
 * called once the listening URL is known, and push() is handed to connections that ask for the
 * push channel.
 */
#pragma once

#include "api/AccountApi.h"
#include "api/ClipApi.h"
#include "api/DeviceApi.h"
#include "api/FeedbackApi.h"
#include "api/IdentityProviderApi.h"
#include "api/NotificationApi.h"
#include "api/PairingApi.h"
#include "api/SubjectApi.h"
#include "api/TestControlApi.h"
#include "core/Accounts.h"
#include "core/BackendConfig.h"
#include "core/BackendServices.h"
#include "core/ClipUrlSigner.h"
#include "core/ErrorCode.h"
#include "core/IdTokenSigner.h"
#include "core/PairingAttemptLimiter.h"
#include "core/RequestJournal.h"
#include "core/Router.h"
#include "core/ServerSettings.h"
#include "core/Sessions.h"
#include "http/HttpHandler.h"
#include "push/PushHub.h"
#include "storage/Database.h"

#include <QUrl>

// The backend: routes each request to its resource, checks its authentication, runs it as one
// transaction and answers failures with the error body the station reads.
class DevBackend : public HttpHandler {
public:
    DevBackend(const BackendConfig& config, Database& database, ServerSettings& serverSettings);

    // The base URL in m_services starts empty at construction, and only this call fills it.
    void setBaseUrl(const QUrl& baseUrl) { m_services.baseUrl = baseUrl; }

    // The push channel, for the connections that ask for it.
    PushHub& push() { return m_push; }

    HttpResponse handle(const HttpRequest& request) override;
    HttpResponse reject(int status, const QString& reason, const HttpRequest& partial) override;

private:
    void authenticate(AuthKind kind, RequestContext& context);
    HttpResponse error(int status, ErrorCode code, const QString& message, const HttpRequest& request) const;

    // Declaration order is construction order. m_push comes before m_accounts, which takes it, and
    // everything m_services refers to comes before m_services, which in turn comes before the
    // resource objects built from it. Reordering would hand out references to members not yet
    // built.
    const BackendConfig& m_config;
    Database& m_database;
    PushHub m_push;
    Sessions m_sessions;
    Accounts m_accounts;
    ClipUrlSigner m_clipUrls;
    IdTokenSigner m_idTokens;
    RequestJournal m_journal;
    PairingAttemptLimiter m_pairingLimiter;
    BackendServices m_services;
    Router m_router;
    AccountApi m_accountApi;
    DeviceApi m_deviceApi;
    SubjectApi m_subjectApi;
    ClipApi m_clipApi;
    PairingApi m_pairingApi;
    NotificationApi m_notificationApi;
    FeedbackApi m_feedbackApi;
    TestControlApi m_testControlApi;
    IdentityProviderApi m_identityProviderApi;
};
