/*
 * Builds responses and writes them as HTTP/1.1 bytes: status line and fixed framing headers first,
 * then any extra headers, then the body unless the answer is for HEAD.
 */
#include "http/HttpResponse.h"

HttpResponse HttpResponse::json(const nlohmann::ordered_json& value, int status)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json";
    // dump() without an indent gives compact JSON.
    response.body = QByteArray::fromStdString(value.dump());
    return response;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

// Known statuses get their standard phrase; any other falls back to the word "Status", so the
// status line always has a phrase.
QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

QByteArray HttpResponse::serialize(bool keepAlive, bool headOnly) const
{
    QByteArray out;
    // Reserves room for a typical head plus the body, so appending rarely regrows the buffer.
    out.reserve(256 + (headOnly ? 0 : body.size()));
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    // The full body length is given even when the body is left off for HEAD, so it matches what a
    // GET would send.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // Every response forbids caching.
    out += "Cache-Control: no-store\r\n";
    // Extra headers are appended as given, after the fixed ones.
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!headOnly)
        out += body;
    return out;
}
