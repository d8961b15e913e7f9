/*
 * Serves every request through one path. The router picks the route, the route's authentication
 * fills the caller, and the handler runs inside a database transaction. On success the transaction
 * commits, then the queued after-commit actions run and the push hub sends its news. A thrown
 * ApiError or other exception leaves the transaction uncommitted, drops pending pushes and becomes
 * the JSON error body.
 */
#include "core/DevBackend.h"

#include "core/ApiError.h"
#include "core/PasswordHasher.h"
#include "storage/Transaction.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

// Members are built in the order the header declares them, so m_services is filled with members
// that already exist; m_journal and m_router are built with their defaults.
DevBackend::DevBackend(const BackendConfig& config, Database& database, ServerSettings& serverSettings)
    : m_config(config)
    , m_database(database)
    , m_push(database)
    , m_sessions(database, config)
    , m_accounts(database, config, m_push)
    , m_clipUrls(database)
    , m_idTokens(database)
    , m_pairingLimiter(config)
    , m_services { config, database, m_sessions, m_accounts, serverSettings, m_clipUrls, m_journal, m_pairingLimiter,
        m_idTokens, m_push, QUrl() }
    , m_accountApi(m_services)
    , m_deviceApi(m_services)
    , m_subjectApi(m_services)
    , m_clipApi(m_services)
    , m_pairingApi(m_services)
    , m_notificationApi(m_services)
    , m_feedbackApi(m_services)
    , m_testControlApi(m_services)
    , m_identityProviderApi(m_services)
{
    m_accountApi.addRoutes(m_router);
    m_deviceApi.addRoutes(m_router);
    m_subjectApi.addRoutes(m_router);
    m_clipApi.addRoutes(m_router);
    m_pairingApi.addRoutes(m_router);
    m_notificationApi.addRoutes(m_router);
    m_feedbackApi.addRoutes(m_router);
    m_identityProviderApi.addRoutes(m_router);
    // Test-control routes exist only when this run enabled them, so otherwise their pass-through
    // authentication below is never reached.
    if (m_config.testControl)
        m_testControlApi.addRoutes(m_router);
}

HttpResponse DevBackend::error(int status, ErrorCode code, const QString& message, const HttpRequest& request) const
{
    nlohmann::ordered_json body;
    // Example: the unknown path "/x" gives {"errorCode":404,"status":404,"message":"Not
    // found.","path":"/x"}, with keys in this order.
    body["errorCode"] = int(code);
    body["status"] = status;
    body["message"] = message.toStdString();
    body["path"] = (u'/' + request.path()).toStdString();
    return HttpResponse::json(body, status);
}

void DevBackend::authenticate(AuthKind kind, RequestContext& context)
{
    switch (kind) {
    case AuthKind::none:
    case AuthKind::testControl:
        return;
    case AuthKind::apiKey: {
        const QByteArray presented = context.request.header("x-api-key");
        // Each configured key is tried in order, and the first match sets the caller's platform
        // and key. A missing header gives an empty value, which matches none of the keys, since
        // parsing requires them to be non-empty, and refuses with 401.
        for (const auto& key : m_config.apiKeys) {
            if (PasswordHasher::constantTimeEquals(presented, key.key.toUtf8())) {
                context.caller.platform = key.platform;
                context.caller.apiKey = key.key;
                return;
            }
        }
        throw ApiError(401, ErrorCode::wrongApiKey);
    }
    case AuthKind::bearer: {
        const QByteArray header = context.request.header("authorization");
        // The scheme is matched regardless of case and must be followed by something; any other
        // header passes an empty token to the sessions, which decide the answer.
        const bool bearer = header.size() > 7 && header.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0;
        context.caller = m_sessions.authenticate(bearer ? QString::fromLatin1(header.mid(7).trimmed()) : QString());
        return;
    }
    }
}

HttpResponse DevBackend::handle(const HttpRequest& request)
{
    // HEAD is answered like GET; the connection leaves the body out.
    const QByteArray method = request.method == "HEAD" ? QByteArray("GET") : request.method;
    const Router::Match match = m_router.match(method, request.segments);
    HttpResponse response;
    if (!match.route) {
        response = match.otherMethod
            ? error(405, ErrorCode::badRequestError, u"Method not allowed for this resource."_s, request)
            : error(404, ErrorCode::notFound, errorCodeMessage(ErrorCode::notFound), request);
    } else {
        RequestContext context { request, match.parameters, {}, {} };
        try {
            // Authentication runs inside the transaction, so any writes it makes are left
            // uncommitted along with the handler's when the request fails.
            Transaction transaction(m_database);
            authenticate(match.route->auth, context);
            response = match.route->handler(context);
            transaction.commit();
            // After-commit actions and the push flush run only once the writes are stored, so
            // nothing announces data that a rollback could still remove.
            for (const auto& action : context.afterCommit)
                action();
            m_push.flush();
        } catch (const ApiError& failure) {
            m_push.discard();
            response = error(failure.status(), failure.code(), failure.message(), request);
        } catch (const std::exception& failure) {
            m_push.discard();
            QTextStream(stderr) << "error: " << request.method << " /" << request.path() << ": " << failure.what()
                                << Qt::endl;
            response
                = error(500, ErrorCode::internalServerError, errorCodeMessage(ErrorCode::internalServerError), request);
        }
    }
    // The journal is for what the station sends; the test-control calls of the test itself stay out.
    if (!request.path().startsWith(testControlPrefix))
        m_journal.record(request, response.status);
    QTextStream(stderr) << request.method << " /" << request.path() << " " << response.status << Qt::endl;
    return response;
}

HttpResponse DevBackend::reject(int status, const QString& reason, const HttpRequest& partial)
{
    // Answers requests refused before they reach handle, with no routing and no journal entry.
    // Example: status 413 with reason "body too large" gives "Provided file exceeds allowed limit.
    // body too large.".
    const ErrorCode code = status == 413 ? ErrorCode::fileExceedsLimit : ErrorCode::badRequestError;
    QTextStream(stderr) << "refused: " << status << " " << reason << Qt::endl;
    return error(status, code, errorCodeMessage(code) + u' ' + reason + u'.', partial);
}
