/*
 * Keeps push registrations in the database and fans out status reports. updateToken records a
 * device's push token and strips that token from other accounts. Subject subscriptions are stored
 * per device key and broadcast subscriptions per token, both checked against the caller's group.
 * status gathers the tokens subscribed to a subject that also have a push channel and sends each
 * the same message through the push hub. deviceKey gives a session without a device its own key
 * for registrations.
 */
#include "api/NotificationApi.h"

#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/JsonInput.h"
#include "core/Records.h"
#include "core/Router.h"
#include "push/PushHub.h"
#include "push/PushMessageType.h"
#include "storage/Database.h"

using namespace Qt::StringLiterals;

void NotificationApi::addRoutes(Router& router)
{
    // Turns a member-function pointer into a route handler bound to this object, so each route
    // line names only its method.
    auto bind = [this](HttpResponse (NotificationApi::*handler)(RequestContext&)) {
        return [this, handler](RequestContext& context) { return (this->*handler)(context); };
    };
    router.add("PUT", apiPrefix + u"notifications/update"_s, AuthKind::bearer, bind(&NotificationApi::updateToken));
    router.add("POST", apiPrefix + u"notifications/subject_subscribe"_s, AuthKind::bearer,
        bind(&NotificationApi::subscribeSubject));
    router.add("POST", apiPrefix + u"notifications/subject_unsubscribe/{subjectId}"_s, AuthKind::bearer,
        bind(&NotificationApi::unsubscribeSubject));
    router.add("POST", apiPrefix + u"notifications/subscribe_group_broadcast"_s, AuthKind::bearer,
        bind(&NotificationApi::subscribeBroadcast));
    router.add("POST", apiPrefix + u"notifications/unsubscribe_group_broadcast"_s, AuthKind::bearer,
        bind(&NotificationApi::unsubscribeBroadcast));
    router.add("POST", apiPrefix + u"notifications/status"_s, AuthKind::bearer, bind(&NotificationApi::status));
}

QString NotificationApi::deviceKey(const RequestContext& context)
{
    // A session without a device UUID is keyed by its id: session 42 gives "session-42".
    return context.caller.deviceUuid.value_or(u"session-"_s + QString::number(context.caller.sessionId));
}

HttpResponse NotificationApi::updateToken(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString token = input.requiredString("fcmToken");
    // Upsert on device_uuid: a device holds one token, and registering again replaces token and
    // owner instead of adding a row.
    m_services.database
        .prepare("INSERT INTO push_tokens (device_uuid, user_uuid, fcm_token, updated_at) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (device_uuid) DO UPDATE SET user_uuid = excluded.user_uuid, "
                 "fcm_token = excluded.fcm_token, updated_at = excluded.updated_at")
        .bindAll(deviceKey(context), context.caller.userUuid, token, Clock::nowMs())
        .run();
    // A token belongs to one installation and so to one account at a time: registered for this one, it
    // no longer counts for another, and the other accounts' subjects and group topics stop reaching it.
    m_services.database.prepare("DELETE FROM push_tokens WHERE fcm_token = ? AND user_uuid <> ?")
        .bindAll(token, context.caller.userUuid)
        .run();
    // Removed by token, not by device key, so this reaches every device of another user that
    // registered the same token.
    m_services.database.prepare("DELETE FROM subject_subscriptions WHERE fcm_token = ? AND user_uuid <> ?")
        .bindAll(token, context.caller.userUuid)
        .run();
    m_services.push.store().leaveOtherGroups(token, context.caller.groupUuid);
    return HttpResponse::empty();
}

HttpResponse NotificationApi::status(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString subjectUuid = input.requiredString("fromSubject");
    // Read as optional and checked by hand, so a missing createdAt gets an explicit 400 naming the
    // key.
    const auto createdAt = input.optionalInteger("createdAt");
    if (!createdAt)
        throw ApiError::badRequest(u"Key \"createdAt\" is required."_s);
    // ordered_json keeps insertion order, so the pushed payload lists fromSubject, createdAt,
    // statusType, from in that order.
    nlohmann::ordered_json status;
    status["fromSubject"] = subjectUuid.toStdString();
    status["createdAt"] = *createdAt;
    status["statusType"] = input.requiredString("statusType").toStdString();
    status["from"] = input.requiredString("from").toStdString();
    // The result is unused; the call serves as the check that the subject belongs to the caller's
    // group, made before anything is pushed.
    Records::subjectInGroup(m_services.database, subjectUuid, context.caller.groupUuid);

    // To every push channel that subscribed to the subject's alerts.
    auto tokens = m_services.database.prepare(
        "SELECT DISTINCT s.fcm_token FROM subject_subscriptions s JOIN push_channels c ON c.fcm_token = s.fcm_token "
        "WHERE s.subject_uuid = ? ORDER BY s.fcm_token");
    // DISTINCT because several devices may subscribe with one token; the join keeps only tokens
    // with a push channel, and the ORDER BY fixes the send order.
    tokens.bindAll(subjectUuid);
    // The status is serialised once and wrapped in one message reused for every token.
    const nlohmann::ordered_json message
        = PushHub::message(PushMessageType::statusMessage, QString::fromStdString(status.dump()));
    while (tokens.step())
        m_services.push.toToken(tokens.text(0), message);
    return HttpResponse::empty();
}

HttpResponse NotificationApi::subscribeSubject(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString token = input.requiredString("fcmToken");
    const QString subjectUuid = input.requiredString("subjectUUID");
    // Same group check as in status, so a subject of another group is never subscribed to.
    Records::subjectInGroup(m_services.database, subjectUuid, context.caller.groupUuid);
    // Upsert per device key and subject: subscribing again moves the subscription to the new token
    // and user.
    m_services.database
        .prepare("INSERT INTO subject_subscriptions (device_uuid, subject_uuid, user_uuid, fcm_token) "
                 "VALUES (?, ?, ?, ?) ON CONFLICT (device_uuid, subject_uuid) DO UPDATE SET "
                 "user_uuid = excluded.user_uuid, fcm_token = excluded.fcm_token")
        .bindAll(deviceKey(context), subjectUuid, context.caller.userUuid, token)
        .run();
    return HttpResponse::empty();
}

HttpResponse NotificationApi::unsubscribeSubject(RequestContext& context)
{
    // Succeeds also when the subject is gone: the station unsubscribes when it closes a subject's
    // screen, possibly after the subject was deleted.
    m_services.database.prepare("DELETE FROM subject_subscriptions WHERE device_uuid = ? AND subject_uuid = ?")
        .bindAll(deviceKey(context), context.parameter(u"subjectId"_s))
        .run();
    return HttpResponse::empty();
}

HttpResponse NotificationApi::subscribeBroadcast(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString token = input.requiredString("fcmToken");
    // Topics are handled in list order, so an error on one comes after the earlier topics' inserts
    // have run.
    for (const QString& topic : input.stringList("groupBroadcastTopics")) {
        // A group's own topic carries that account's news: nobody may listen to another account's.
        auto group = m_services.database.prepare("SELECT 1 FROM groups WHERE uuid = ? AND uuid <> ?");
        group.bindAll(topic, context.caller.groupUuid);
        // Only UUIDs of other existing groups are refused; the caller's own group and topics that
        // name no group pass and are stored.
        if (group.step())
            throw ApiError(404, ErrorCode::subjectGroupDoesNotExist);
        m_services.database
            .prepare("INSERT INTO broadcast_subscriptions (fcm_token, topic, user_uuid) VALUES (?, ?, ?) "
                     "ON CONFLICT (fcm_token, topic) DO UPDATE SET user_uuid = excluded.user_uuid")
            .bindAll(token, topic, context.caller.userUuid)
            .run();
    }
    return HttpResponse::empty();
}

HttpResponse NotificationApi::unsubscribeBroadcast(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString token = input.requiredString("fcmToken");
    // Only rows under the caller's user go, so the same token's subscription under another user
    // stays; unknown topics change nothing and still succeed.
    for (const QString& topic : input.stringList("groupBroadcastTopics")) {
        m_services.database
            .prepare("DELETE FROM broadcast_subscriptions WHERE fcm_token = ? AND topic = ? AND user_uuid = ?")
            .bindAll(token, topic, context.caller.userUuid)
            .run();
    }
    return HttpResponse::empty();
}
