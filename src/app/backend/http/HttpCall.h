#pragma once

#include "backend/http/MultipartFile.h"
#include "backend/http/RequestOptions.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>
#include <variant>

// One request on its way through the client and its interceptors.
struct HttpCall {
    using Body = std::variant<std::monostate, QByteArray, MultipartFile>;

    QString method = QStringLiteral("GET");
    // The path below the base URL with its parameters filled in (already percent-encoded), and the
    // encoded query without "?".
    QString path;
    QByteArray encodedQuery;
    // Filled in by the client from the base URL, the path and the query.
    QUrl url;
    RequestOptions::Headers headers;
    Body body;
    // "basePath": the endpoint with its placeholders, set by performRequest.
    QVariantMap extra;
    // Per call, so concurrent calls never change each other's time-out.
    std::optional<int> sendTimeoutMs;
    // What the caller expects back; only the log names it.
    QString responseType = QStringLiteral("json");
    // Set on the repetition after a session renewal: a call is renewed and repeated at most once.
    bool renewed = false;

    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
    std::optional<QByteArray> header(const QByteArray& name) const { return headerIn(headers, name); }
    void setHeader(const QByteArray& name, const QByteArray& value) { setHeaderIn(headers, name, value); }
    QString basePath() const { return extra.value(QStringLiteral("basePath")).toString(); }
};
