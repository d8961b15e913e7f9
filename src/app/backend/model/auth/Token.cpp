/*
 * Decodes and encodes the session tokens: three required texts and an optional scope. A missing or
 * null scope becomes nullopt, and toMap then leaves the key out again.
 */
#include "backend/model/auth/Token.h"

#include "backend/model/JsonFields.h"

using namespace JsonFields;

Token Token::fromMap(const Json& map)
{
    // There is no requireObject call here, but JsonFields::required still rejects a non-object,
    // with the same message.
    constexpr const char* record = "Token";
    Token token;
    token.accessToken = requiredText(map, record, "accessToken");
    token.refreshToken = requiredText(map, record, "refreshToken");
    token.tokenType = requiredText(map, record, "tokenType");
    token.scope = optionalText(map, record, "scope");
    return token;
}

Json Token::toMap() const
{
    Json map = Json::object();
    map["accessToken"] = JsonFields::toJson(accessToken);
    map["refreshToken"] = JsonFields::toJson(refreshToken);
    map["tokenType"] = JsonFields::toJson(tokenType);
    if (scope)
        map["scope"] = JsonFields::toJson(*scope);
    return map;
}

QByteArray Token::toJson() const
{
    return QByteArray::fromStdString(toMap().dump());
}

QString Token::toString() const
{
    // Neither token value is printed; only tokenType and the scope, or "-" when it is absent,
    // appear.
    return QStringLiteral("Token(tokenType: %1, scope: %2)").arg(tokenType, scope.value_or(QStringLiteral("-")));
}
