/*
 * Handles devices over HTTP: registering a new device outside any account group, renaming and
 * listing the devices of the caller's group, taking a device out of its group, and reading the
 * server settings. Handlers read JSON through JsonInput, write through the shared database and
 * answer through HttpResponse, throwing ApiError to refuse. Renaming and removal send a
 * cameraChange or groupChange push message to the affected group. Removal also ends the device's
 * sessions and drops its push tokens and subject subscriptions.
 */
#include "api/DeviceApi.h"

#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/JsonInput.h"
#include "core/RandomSource.h"
#include "core/Records.h"
#include "core/Router.h"
#include "core/ServerSettings.h"
#include "core/Sessions.h"
#include "push/PushHub.h"
#include "push/PushMessageType.h"
#include "storage/Database.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int maximumDeviceNameLength = 256;
}

void DeviceApi::addRoutes(Router& router)
{
    auto bind = [this](HttpResponse (DeviceApi::*handler)(RequestContext&)) {
        return [this, handler](RequestContext& context) { return (this->*handler)(context); };
    };
    router.add("POST", apiPrefix + u"devices"_s, AuthKind::apiKey, bind(&DeviceApi::registerDevice));
    router.add("PUT", apiPrefix + u"devices/{deviceId}"_s, AuthKind::bearer, bind(&DeviceApi::renameDevice));
    // Deleting is authorised by API key, not a session; the device and the group both come from
    // the path and must match.
    router.add(
        "DELETE", apiPrefix + u"devices/{deviceId}/{groupId}"_s, AuthKind::apiKey, bind(&DeviceApi::deleteDevice));
    router.add("GET", apiPrefix + u"groups/{groupId}/devices"_s, AuthKind::bearer, bind(&DeviceApi::groupDevices));
    router.add("GET", apiPrefix + u"settings"_s, AuthKind::apiKey, bind(&DeviceApi::settings));
}

HttpResponse DeviceApi::registerDevice(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString deviceType = input.requiredString("deviceType");
    const QString name = input.requiredString("name");
    const auto capabilities = input.optionalString("capabilities");
    // Lengths are counted by QString::size, in UTF-16 code units.
    if (name.size() > maximumDeviceNameLength || deviceType.size() > maximumDeviceNameLength)
        throw ApiError::badRequest(u"Device name and type are limited to 256 characters."_s);
    const QString uuid = RandomSource::uuid();
    // A new device belongs to no group until signIn in AccountApi joins it to one; platform and
    // API key are taken from the caller.
    m_services.database
        .prepare("INSERT INTO devices (uuid, group_uuid, device_type, name, platform, api_key, capabilities, "
                 "created_at) VALUES (?, NULL, ?, ?, ?, ?, ?, ?)")
        .bindAll(uuid, deviceType, name, context.caller.platform, context.caller.apiKey, capabilities, Clock::nowMs())
        .run();
    // The new row is read back so the answer has the same shape as the entries of groupDevices.
    auto row = m_services.database.prepare((std::string(Records::deviceColumns) + "WHERE uuid = ?").c_str());
    row.bindAll(uuid);
    row.step();
    return HttpResponse::json(Records::device(row));
}

HttpResponse DeviceApi::renameDevice(RequestContext& context)
{
    const auto input = JsonInput::fromBody(context.request.body);
    const QString name = input.requiredString("name");
    if (name.size() > maximumDeviceNameLength)
        throw ApiError::badRequest(u"Device names are limited to 256 characters."_s);
    // Only devices of the caller's own account can be renamed.
    m_services.database.prepare("UPDATE devices SET name = ? WHERE uuid = ? AND group_uuid = ?")
        .bindAll(name, context.parameter(u"deviceId"_s), context.caller.groupUuid)
        .run();
    // No changed row means either an unknown device or one in another group; both answer 404.
    if (m_services.database.changes() == 0)
        throw ApiError(404, ErrorCode::deviceDoesNotExist);
    m_services.push.toGroup(context.caller.groupUuid, PushMessageType::cameraChange);
    return HttpResponse::empty();
}

HttpResponse DeviceApi::deleteDevice(RequestContext& context)
{
    const QString deviceUuid = context.parameter(u"deviceId"_s);
    auto row = m_services.database.prepare("SELECT group_uuid FROM devices WHERE uuid = ?");
    row.bindAll(deviceUuid);
    if (!row.step())
        throw ApiError(404, ErrorCode::deviceDoesNotExist);
    // A device with no group, or in a group other than the path's, answers 404
    // deviceNotFoundInGroup.
    if (row.isNull(0) || row.text(0) != context.parameter(u"groupId"_s))
        throw ApiError(404, ErrorCode::deviceNotFoundInGroup);
    // A device taken out of the account loses the account's sessions and push registrations with it.
    m_services.database.prepare("UPDATE devices SET group_uuid = NULL WHERE uuid = ?").bindAll(deviceUuid).run();
    m_services.sessions.endDeviceSessions(deviceUuid);
    m_services.database.prepare("DELETE FROM push_tokens WHERE device_uuid = ?").bindAll(deviceUuid).run();
    m_services.database.prepare("DELETE FROM subject_subscriptions WHERE device_uuid = ?").bindAll(deviceUuid).run();
    // The group named in the path, now without this device, is told by push.
    m_services.push.toGroup(context.parameter(u"groupId"_s), PushMessageType::groupChange);
    return HttpResponse::empty();
}

HttpResponse DeviceApi::groupDevices(RequestContext& context)
{
    // Another group's id answers 404, the same as a group that does not exist.
    if (context.parameter(u"groupId"_s) != context.caller.groupUuid)
        throw ApiError(404, ErrorCode::subjectGroupDoesNotExist);
    auto rows = m_services.database.prepare(
        (std::string(Records::deviceColumns) + "WHERE group_uuid = ? ORDER BY created_at, uuid").c_str());
    rows.bindAll(context.caller.groupUuid);
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    while (rows.step())
        devices.push_back(Records::device(rows));
    return HttpResponse::json({ { "devices", devices } });
}

HttpResponse DeviceApi::settings(RequestContext&)
{
    // Settings are answered as serverSettings holds them, with only an API key needed.
    return HttpResponse::json(m_services.serverSettings.value());
}
