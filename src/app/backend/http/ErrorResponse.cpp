#include "backend/http/ErrorResponse.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool isWholeNumber(const QJsonValue& value)
{
    return value.isDouble() && value.toDouble() == double(qint64(value.toDouble()));
}

} // namespace

std::optional<ErrorResponse> ErrorResponse::fromJson(const QByteArray& body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue code = object.value(QStringLiteral("errorCode"));
    const QJsonValue status = object.value(QStringLiteral("status"));
    if (!isWholeNumber(code) || !isWholeNumber(status))
        return std::nullopt;
    ErrorResponse response;
    response.errorCode = code.toInt();
    response.status = status.toInt();
    response.exception = optionalText(object, QStringLiteral("exception"));
    response.message = optionalText(object, QStringLiteral("message"));
    response.path = optionalText(object, QStringLiteral("path"));
    return response;
}
