#pragma once

#include "backend/http/RequestOptions.h"

#include <QByteArray>
#include <QUrl>

#include <nlohmann/json.hpp>

// An answer of the backend as the client received it. `data` is the parsed JSON of a JSON answer,
// the text of any other answer, and null for an empty one.
struct HttpResponse {
    int status = 0;
    RequestOptions::Headers headers;
    QByteArray body;
    nlohmann::ordered_json data;
    // Where the answer came from; differs from the request's URL after a redirect.
    QUrl url;
    bool redirected = false;

    std::optional<QByteArray> header(const QByteArray& name) const { return headerIn(headers, name); }
    bool isSuccess() const { return status >= 200 && status <= 299; }
};
