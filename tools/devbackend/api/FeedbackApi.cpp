/*
 * Accepts feedback through a bearer-authenticated POST and stores it as one row of the feedback
 * table, tied to the caller's user and the current time. The optional picture and log are checked
 * as Base64 before anything is written, so a malformed one leaves no row behind.
 */
#include "api/FeedbackApi.h"

#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/JsonInput.h"
#include "core/Router.h"
#include "storage/Database.h"

using namespace Qt::StringLiterals;

namespace {

// Picture and log travel as standard Base64 with padding; anything else is refused rather than stored
// in a form nobody can read back.
void requireBase64(const std::optional<QString>& value, const char* key)
{
    // An absent key is allowed; only a value that is present has to pass.
    if (!value)
        return;
    // Even where decoding succeeds, the input must equal toBase64 of the decoded bytes, and
    // re-encoding always adds '=' padding, so text that is not in that padded form is refused.
    const auto decoded = QByteArray::fromBase64Encoding(value->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || value->toLatin1() != decoded.decoded.toBase64())
        throw ApiError::badRequest(QStringLiteral("Key \"%1\" must be Base64.").arg(QLatin1String(key)));
}

} // namespace

void FeedbackApi::addRoutes(Router& router)
{
    router.add("POST", apiPrefix + u"feedback"_s, AuthKind::bearer,
        [this](RequestContext& context) { return sendFeedback(context); });
}

HttpResponse FeedbackApi::sendFeedback(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString message = input.requiredString("message");
    const QString category = input.requiredString("category");
    const auto email = input.optionalString("email");
    const auto image = input.optionalString("image");
    const auto log = input.optionalString("log");
    // Both checks run before the INSERT, so a refused upload stores nothing.
    requireBase64(image, "image");
    requireBase64(log, "log");
    m_services.database
        .prepare("INSERT INTO feedback (user_uuid, message, category, email, image, log, created_at) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bindAll(context.caller.userUuid, message, category, email, image, log, Clock::nowMs())
        .run();
    return HttpResponse::empty();
}
