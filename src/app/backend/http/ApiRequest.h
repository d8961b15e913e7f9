#pragma once

#include "backend/http/MultipartFile.h"
#include "backend/http/Request.h"
#include "backend/http/RequestOptions.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

// One call of an endpoint. The body is a JSON text, a JSON object, or a multipart form.
struct ApiRequest {
    using Body = std::variant<std::monostate, QByteArray, nlohmann::ordered_json, MultipartFile>;
    using QueryParameters = QList<QPair<QString, QString>>;

    Request request;
    Body body;
    std::optional<QMap<QString, QString>> pathParameters;
    std::optional<QueryParameters> queryParameters;
    std::optional<RequestOptions> options;

    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }

    bool operator==(const ApiRequest&) const = default;
};
