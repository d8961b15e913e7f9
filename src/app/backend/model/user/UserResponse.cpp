/*
 * Converts the signed-in user between parsed JSON, stored JSON text and a log line, with the token
 * as a nested record. hasEmail checks the address against the build variant's two placeholder
 * suffixes.
 */
#include "backend/model/user/UserResponse.h"

#include "backend/model/JsonFields.h"
#include "core/BuildVariant.h"

using namespace JsonFields;

UserResponse UserResponse::fromMap(const Json& map)
{
    constexpr const char* record = "UserResponse";
    UserResponse user;
    user.accountState = requiredText(map, record, "accountState");
    user.signupChannel = optionalText(map, record, "signupChannel");
    user.email = requiredText(map, record, "email");
    user.features = textList(map, record, "features");
    user.groupUUID = requiredText(map, record, "groupUUID");
    // The token key must be present, and its value is decoded by Token::fromMap.
    user.token = Token::fromMap(required(map, record, "token"));
    user.appUserUUID = requiredText(map, record, "appUserUUID");
    user.newsletterAllowed = requiredFlag(map, record, "newsletterAllowed");
    user.verifiedEmail = requiredFlag(map, record, "verifiedEmail");
    return user;
}

UserResponse UserResponse::fromJson(const QString& text)
{
    return fromMap(parse(text, "UserResponse"));
}

Json UserResponse::toMap() const
{
    Json map = Json::object();
    map["accountState"] = JsonFields::toJson(accountState);
    if (signupChannel)
        map["signupChannel"] = JsonFields::toJson(*signupChannel);
    map["email"] = JsonFields::toJson(email);
    // The features array is built element by element here, so each feature is written as one JSON
    // text, in list order.
    Json list = Json::array();
    for (const QString& feature : features)
        list.push_back(JsonFields::toJson(feature));
    map["features"] = list;
    map["groupUUID"] = JsonFields::toJson(groupUUID);
    map["token"] = token.toMap();
    map["appUserUUID"] = JsonFields::toJson(appUserUUID);
    map["newsletterAllowed"] = newsletterAllowed;
    map["verifiedEmail"] = verifiedEmail;
    return map;
}

QByteArray UserResponse::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString UserResponse::toString() const
{
    // The log line holds only four fields and the token's own text; features, the signup channel
    // and the two flags are left out.
    return QStringLiteral("UserResponse(appUserUUID: %1, email: %2, groupUUID: %3, accountState: %4, %5)")
        .arg(appUserUUID, email, groupUUID, accountState, token.toString());
}

bool UserResponse::hasEmail() const
{
    const BuildVariant& variant = BuildVariant::current();
    // contains matches anywhere in the address and is case-sensitive, so an address holding either
    // suffix, at its end or elsewhere, gives false.
    return !email.contains(variant.anonymousEmailSuffix) && !email.contains(variant.trialEmailSuffix);
}
