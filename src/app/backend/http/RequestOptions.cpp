/*
 * Keeps headers as ordered name/value pairs matched without regard to case; the member functions
 * forward to the free functions so any header list follows the same rules.
 */
#include "backend/http/RequestOptions.h"

void setHeaderIn(RequestOptions::Headers& headers, const QByteArray& name, const QByteArray& value)
{
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    // Only an unseen name is appended, so "authorization" after "Authorization" replaces the value
    // and keeps one entry at its first place.
    headers.append({ name, value });
}

std::optional<QByteArray> headerIn(const RequestOptions::Headers& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return std::nullopt;
}

void RequestOptions::setHeader(const QByteArray& name, const QByteArray& value)
{
    setHeaderIn(headers, name, value);
}

std::optional<QByteArray> RequestOptions::header(const QByteArray& name) const
{
    return headerIn(headers, name);
}
