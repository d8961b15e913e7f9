#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QPair>

// One answer to a request: status, content and any extra headers.
struct HttpResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpResponse json(const nlohmann::ordered_json& value, int status = 200);
    static HttpResponse empty(int status = 200);

    void addHeader(const QByteArray& name, const QByteArray& value) { headers.append({ name, value }); }

    // The bytes on the wire. A HEAD answer carries the headers of the full answer but no body.
    QByteArray serialize(bool keepAlive, bool headOnly) const;
    static QByteArray reasonPhrase(int status);
};
