/*
 * Builds state for tests directly, bypassing the normal sign-up, pairing and upload flows, and
 * reads back what the backend recorded. Handlers write through the same services as the public API
 * (Accounts, Sessions, SubjectApi::create, ClipApi), so the records they make look like ones the
 * normal flow would make, and changes still push to connected groups. The read-only routes list
 * the feedback, mails, push registrations and request journal in a fixed order, so test output is
 * repeatable. Settings can be read and replaced as a whole.
 */
#include "api/TestControlApi.h"

#include "api/ClipApi.h"
#include "api/SubjectApi.h"
#include "core/Accounts.h"
#include "core/ApiError.h"
#include "core/BackendConfig.h"
#include "core/Clock.h"
#include "core/JsonInput.h"
#include "core/RandomSource.h"
#include "core/Records.h"
#include "core/RequestJournal.h"
#include "core/Router.h"
#include "core/ServerSettings.h"
#include "core/Sessions.h"
#include "http/MultipartForm.h"
#include "push/PushHub.h"
#include "push/PushMessageType.h"
#include "storage/Database.h"

using namespace Qt::StringLiterals;

namespace {

// The bound also appears in the error text of addClips, so changing one means changing the other.
constexpr int maximumClipsPerRequest = 1000;

// An absent id passes through as nullopt without a query, while a present id must name an existing
// group or the call refuses with 404.
std::optional<QString> requireGroup(Database& database, const std::optional<QString>& groupUuid)
{
    if (!groupUuid)
        return std::nullopt;
    auto row = database.prepare("SELECT 1 FROM groups WHERE uuid = ?");
    row.bindAll(*groupUuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::subjectGroupDoesNotExist);
    return groupUuid;
}

} // namespace

void TestControlApi::addRoutes(Router& router)
{
    auto bind = [this](HttpResponse (TestControlApi::*handler)(RequestContext&)) {
        return [this, handler](RequestContext& context) { return (this->*handler)(context); };
    };
    // Every route here uses AuthKind::testControl instead of bearer tokens.
    const QString p = testControlPrefix;
    router.add("POST", p + u"accounts"_s, AuthKind::testControl, bind(&TestControlApi::createAccount));
    router.add("POST", p + u"devices"_s, AuthKind::testControl, bind(&TestControlApi::createDevice));
    router.add("POST", p + u"subjects"_s, AuthKind::testControl, bind(&TestControlApi::createSubject));
    router.add("POST", p + u"subjects/{subjectId}/clips"_s, AuthKind::testControl, bind(&TestControlApi::addClips));
    router.add("POST", p + u"users/{userId}/expire_access_tokens"_s, AuthKind::testControl,
        bind(&TestControlApi::expireAccessTokens));
    router.add("POST", p + u"users/{userId}/verify_email"_s, AuthKind::testControl, bind(&TestControlApi::verifyEmail));
    router.add(
        "POST", p + u"pairing_codes/{code}/expire"_s, AuthKind::testControl, bind(&TestControlApi::expirePairingCode));
    router.add("POST", p + u"social_identities"_s, AuthKind::testControl, bind(&TestControlApi::addSocialIdentity));
    router.add("GET", p + u"feedback"_s, AuthKind::testControl, bind(&TestControlApi::feedback));
    router.add("GET", p + u"mails"_s, AuthKind::testControl, bind(&TestControlApi::mails));
    router.add("GET", p + u"push_registrations"_s, AuthKind::testControl, bind(&TestControlApi::pushRegistrations));
    router.add("POST", p + u"push"_s, AuthKind::testControl, bind(&TestControlApi::push));
    router.add("GET", p + u"requests"_s, AuthKind::testControl, bind(&TestControlApi::requests));
    router.add("DELETE", p + u"requests"_s, AuthKind::testControl, bind(&TestControlApi::clearRequests));
    router.add("GET", p + u"settings"_s, AuthKind::testControl, bind(&TestControlApi::getSettings));
    router.add("PUT", p + u"settings"_s, AuthKind::testControl, bind(&TestControlApi::putSettings));
}

// With no e-mail, the account becomes ANONYMOUS in both state and sign-up channel, and
// Accounts::create gives it a placeholder address. A supplied address or password is validated
// before anything is written.
HttpResponse TestControlApi::createAccount(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    Accounts::NewAccount account;
    account.email = input.optionalString("email");
    account.password = input.optionalString("password");
    account.newsletterAllowed = input.optionalBool("newsletterAllowed").value_or(false);
    account.verifiedEmail = input.optionalBool("verifiedEmail").value_or(false);
    if (!account.email) {
        account.accountState = u"ANONYMOUS"_s;
        account.signupChannel = u"ANONYMOUS"_s;
    } else {
        Accounts::validateEmail(*account.email);
    }
    if (account.password)
        Accounts::validatePassword(*account.password);
    const QString userUuid = m_services.accounts.create(account);
    const auto deviceUuid = input.optionalString("deviceUUID");
    // The dereference relies on the user created just above; the device joins that user's new
    // group, and joinGroup refuses with 404 for an unknown device.
    if (deviceUuid)
        m_services.accounts.joinGroup(*deviceUuid, m_services.accounts.find(userUuid)->groupUuid);
    // Tokens are issued after the join, and are tied to the device when one is given.
    const TokenPair tokens = m_services.sessions.issue(userUuid, deviceUuid);
    return HttpResponse::json(m_services.accounts.userResponse(userUuid, tokens));
}

// Unlike the public pairing flow, this can create a device with no group. platform defaults to
// "android", and capabilities is stored only when given.
HttpResponse TestControlApi::createDevice(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceType = input.requiredString("deviceType");
    const QString name = input.requiredString("name");
    const QString platform = input.optionalString("platform").value_or(u"android"_s);
    const auto capabilities = input.optionalString("capabilities");
    const auto groupUuid = requireGroup(m_services.database, input.optionalString("groupUUID"));
    const QString uuid = RandomSource::uuid();
    // Every device made here gets the first configured API key, so the configuration needs at
    // least one.
    const QString apiKey = m_services.config.apiKeys.first().key;
    m_services.database
        .prepare("INSERT INTO devices (uuid, group_uuid, device_type, name, platform, api_key, capabilities, "
                 "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(uuid, groupUuid, deviceType, name, platform, apiKey, capabilities, Clock::nowMs())
        .run();
    // Only a grouped device triggers a push; a device with no group has nobody to tell.
    if (groupUuid)
        m_services.push.toGroup(*groupUuid, PushMessageType::groupChange);
    // deviceColumns must end with a space. The step's result is not checked because the row was
    // inserted just above.
    auto row = m_services.database.prepare((std::string(Records::deviceColumns) + "WHERE uuid = ?").c_str());
    row.bindAll(uuid);
    row.step();
    return HttpResponse::json(Records::device(row));
}

// Unlike the bearer route, this targets any existing group by id; avatarType defaults to
// "DEFAULT_1".
HttpResponse TestControlApi::createSubject(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const auto groupUuid = requireGroup(m_services.database, input.requiredString("groupUUID"));
    return HttpResponse::json(SubjectApi::create(m_services, *groupUuid, input.requiredString("name"),
        input.optionalString("avatarType").value_or(u"DEFAULT_1"_s)));
}

// The subject is found by id alone, with no group check, and its group is read so that
// announcements go to the right listeners.
HttpResponse TestControlApi::addClips(RequestContext& context)
{
    const QString subjectUuid = context.parameter(u"subjectId"_s);
    auto subject = m_services.database.prepare("SELECT group_uuid FROM subjects WHERE uuid = ?");
    subject.bindAll(subjectUuid);
    if (!subject.step())
        throw ApiError(404, ErrorCode::subjectNotFound);
    const QString groupUuid = subject.text(0);

    // Either a JSON body of settings, or a form with the video as field "file" and the settings as fields.
    const qint64 now = Clock::nowMs();
    // Stays 1 on the multipart path, which has no count field.
    qint64 count = 1;
    ClipApi::Upload upload;
    bool silent = false;
    if (const auto form = MultipartForm::parse(context.request.header("content-type"), context.request.body)) {
        upload = ClipApi::readUpload(m_services, *form);
        const auto* silentPart = form->part(u"silent"_s);
        // Only the exact text "true" makes a form upload silent.
        silent = silentPart && silentPart->data == "true";
    } else {
        // An empty body counts as an empty JSON object, so a bare POST adds one clip at the
        // current time.
        const auto input = JsonInput::fromBody(context.request.body.isEmpty() ? "{}" : context.request.body);
        count = input.optionalInteger("count").value_or(1);
        upload.createdAt = input.optionalInteger("createdAt");
        upload.uploadCompletedAt = input.optionalInteger("uploadCompletedAt");
        silent = input.optionalBool("silent").value_or(false);
        // Checked after all fields are read, so an out-of-range count refuses before any clip is
        // written.
        if (count < 1 || count > maximumClipsPerRequest)
            throw ApiError::badRequest(u"Key \"count\" must be from 1 to 1000."_s);
    }

    // Several clips of one request are a second apart, oldest first, so their order is well defined.
    const qint64 createdAt = upload.createdAt.value_or(now);
    nlohmann::ordered_json added = nlohmann::ordered_json::array();
    for (qint64 i = 0; i < count; ++i) {
        ClipApi::NewClip clip;
        // For createdAt T and count 3, clips are created at T, T+1000 and T+2000. With no
        // uploadCompletedAt given, they complete at T+1000, T+2000 and T+3000, each one second
        // after its creation.
        clip.createdAt = createdAt + i * 1000;
        clip.uploadCompletedAt = upload.uploadCompletedAt.value_or(createdAt + 1000) + i * 1000;
        clip.contentType = upload.contentType;
        const QString clipUuid = RandomSource::uuid();
        // JSON requests carry no video, so their clips have no file; only a form upload stores one
        // under each new clip's uuid.
        if (!upload.video.isEmpty())
            clip.fileName = ClipApi::storeVideo(m_services, clipUuid, upload.video);
        added.push_back(ClipApi::add(m_services, subjectUuid, clip, clipUuid));
        // Silent clips are still stored and returned, but no listener is told about them.
        if (!silent)
            ClipApi::announce(m_services, groupUuid, subjectUuid, clipUuid, clip.createdAt);
    }
    return HttpResponse::json(added);
}

// The user must exist first; the reply carries, under "expired", whatever
// Sessions::expireAccessTokens returns.
HttpResponse TestControlApi::expireAccessTokens(RequestContext& context)
{
    const QString userUuid = context.parameter(u"userId"_s);
    if (!m_services.accounts.find(userUuid))
        throw ApiError(404, ErrorCode::notFound, u"No such user."_s);
    return HttpResponse::json({ { "expired", m_services.sessions.expireAccessTokens(userUuid) } });
}

HttpResponse TestControlApi::verifyEmail(RequestContext& context)
{
    // What following the link of the verification mail does.
    m_services.database.prepare("UPDATE users SET verified_email = 1 WHERE uuid = ?")
        .bindAll(context.parameter(u"userId"_s))
        .run();
    // Zero changed rows means no user had that id, so the existence check needs no separate query.
    if (m_services.database.changes() == 0)
        throw ApiError(404, ErrorCode::notFound, u"No such user."_s);
    return HttpResponse::empty();
}

HttpResponse TestControlApi::expirePairingCode(RequestContext& context)
{
    // Setting the expiry one millisecond in the past makes the code count as expired at once,
    // rather than waiting for its real deadline.
    m_services.database.prepare("UPDATE pairing_codes SET expires_at = ? WHERE code = ?")
        .bindAll(Clock::nowMs() - 1, context.parameter(u"code"_s))
        .run();
    if (m_services.database.changes() == 0)
        throw ApiError(404, ErrorCode::pairingCodeNotFound);
    return HttpResponse::empty();
}

HttpResponse TestControlApi::addSocialIdentity(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString provider = input.requiredString("provider");
    // The comparison is case-sensitive, so "Google" refuses.
    if (provider != u"google" && provider != u"apple")
        throw ApiError::badRequest(u"Key \"provider\" must be google or apple."_s);
    const QString email = input.requiredString("email");
    Accounts::validateEmail(email);
    // Keyed by provider and token: posting the same pair again only replaces the e-mail.
    m_services.database
        .prepare("INSERT INTO social_identities (provider, token, email) VALUES (?, ?, ?) "
                 "ON CONFLICT (provider, token) DO UPDATE SET email = excluded.email")
        .bindAll(provider, input.requiredString("token"), email)
        .run();
    return HttpResponse::empty();
}

// Ordered by id, so entries come in insertion order.
HttpResponse TestControlApi::feedback(RequestContext&)
{
    auto rows = m_services.database.prepare(
        "SELECT id, user_uuid, message, category, email, image, log, created_at FROM feedback ORDER BY id");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    while (rows.step()) {
        nlohmann::ordered_json entry;
        entry["id"] = rows.integer(0);
        entry["userUUID"] = rows.text(1).toStdString();
        entry["message"] = rows.text(2).toStdString();
        entry["category"] = rows.text(3).toStdString();
        // Columns 4 to 6 are optional and map to keys by offset: column 5 gives keys[1], "image".
        // A NULL column leaves its key out instead of writing null.
        for (int column : { 4, 5, 6 }) {
            static const char* keys[] = { "email", "image", "log" };
            if (!rows.isNull(column))
                entry[keys[column - 4]] = rows.text(column).toStdString();
        }
        entry["createdAt"] = rows.integer(7);
        list.push_back(entry);
    }
    return HttpResponse::json(list);
}

// A NULL language leaves "lang" out of that entry.
HttpResponse TestControlApi::mails(RequestContext&)
{
    auto rows = m_services.database.prepare("SELECT kind, email, lang, created_at FROM mails ORDER BY id");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    while (rows.step()) {
        nlohmann::ordered_json entry { { "kind", rows.text(0).toStdString() },
            { "email", rows.text(1).toStdString() } };
        if (!rows.isNull(2))
            entry["lang"] = rows.text(2).toStdString();
        entry["createdAt"] = rows.integer(3);
        list.push_back(entry);
    }
    return HttpResponse::json(list);
}

// Puts four views together in one reply: FCM tokens, per-subject subscriptions, topic
// subscriptions, and the push hub's own channels.
HttpResponse TestControlApi::pushRegistrations(RequestContext&)
{
    nlohmann::ordered_json tokens = nlohmann::ordered_json::array();
    auto tokenRows = m_services.database.prepare(
        "SELECT device_uuid, user_uuid, fcm_token FROM push_tokens ORDER BY updated_at, device_uuid");
    while (tokenRows.step()) {
        tokens.push_back({ { "deviceUUID", tokenRows.text(0).toStdString() },
            { "userUUID", tokenRows.text(1).toStdString() }, { "fcmToken", tokenRows.text(2).toStdString() } });
    }
    nlohmann::ordered_json subjects = nlohmann::ordered_json::array();
    auto subjectRows = m_services.database.prepare(
        "SELECT device_uuid, subject_uuid, user_uuid, fcm_token FROM subject_subscriptions "
        "ORDER BY device_uuid, subject_uuid");
    while (subjectRows.step()) {
        subjects.push_back(
            { { "deviceUUID", subjectRows.text(0).toStdString() }, { "subjectUUID", subjectRows.text(1).toStdString() },
                { "userUUID", subjectRows.text(2).toStdString() }, { "fcmToken", subjectRows.text(3).toStdString() } });
    }
    nlohmann::ordered_json topics = nlohmann::ordered_json::array();
    auto topicRows = m_services.database.prepare(
        "SELECT fcm_token, topic, user_uuid FROM broadcast_subscriptions ORDER BY fcm_token, topic");
    while (topicRows.step()) {
        topics.push_back({ { "fcmToken", topicRows.text(0).toStdString() },
            { "topic", topicRows.text(1).toStdString() }, { "userUUID", topicRows.text(2).toStdString() } });
    }
    PushHub& hub = m_services.push;
    // The hub is captured by reference so that each channel listed can be marked with whether its
    // token is connected right now.
    const auto channels = hub.store().channels([&hub](const QString& token) { return hub.isConnected(token); });
    return HttpResponse::json({ { "pushTokens", tokens }, { "subjectSubscriptions", subjects },
        { "broadcastSubscriptions", topics }, { "channels", channels } });
}

HttpResponse TestControlApi::push(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const auto token = input.optionalString("token");
    const auto topic = input.optionalString("topic");
    // Exactly one target is needed: both or neither refuse with 400.
    if (token.has_value() == topic.has_value())
        throw ApiError::badRequest(u"Give either \"token\" or \"topic\"."_s);
    const auto data = input.raw().find("data");
    if (data == input.raw().end() || !data->is_object())
        throw ApiError::badRequest(u"Key \"data\" must be an object."_s);
    // Only tokens are checked against the store; a topic is sent to even when nobody has
    // subscribed to it.
    if (token && !m_services.push.store().knows(*token))
        throw ApiError(404, ErrorCode::notFound, u"The push channel never issued this token."_s);
    const nlohmann::ordered_json message(*data);
    // The reply reports the hub's outcome, so a test can tell messages delivered at once from ones
    // queued for later.
    const PushHub::Outcome outcome
        = token ? m_services.push.toToken(*token, message) : m_services.push.toTopic(*topic, message);
    return HttpResponse::json({ { "sent", outcome.sent }, { "queued", outcome.queued } });
}

// The journal's entries are returned in the order the journal keeps them.
HttpResponse TestControlApi::requests(RequestContext&)
{
    return HttpResponse::json(m_services.journal.entries());
}

HttpResponse TestControlApi::clearRequests(RequestContext&)
{
    m_services.journal.clear();
    return HttpResponse::empty();
}

HttpResponse TestControlApi::getSettings(RequestContext&)
{
    return HttpResponse::json(m_services.serverSettings.value());
}

// The whole settings object is replaced rather than merged, and the stored value is read back so
// the reply shows what took effect.
HttpResponse TestControlApi::putSettings(RequestContext& context)
{
    m_services.serverSettings.replace(JsonInput::fromBody(context.request.body).raw());
    return HttpResponse::json(m_services.serverSettings.value());
}
