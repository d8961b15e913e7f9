/*
 * Builds one JSON entry per handled request, with method, path, query, headers, body summary,
 * status and time of receipt. Entries are kept in a bounded deque, and the oldest is dropped
 * beyond capacity. Secrets are replaced with the mask text before an entry is stored: by header
 * name, by the "signature" query item and by key at any depth of a JSON body.
 */
#include "core/RequestJournal.h"

#include "core/Clock.h"
#include "http/MultipartForm.h"

#include <QUrl>

#include <set>

namespace {

const std::set<std::string> secretKeys
    = { "password", "oldPassword", "newPassword", "refreshToken", "accessToken", "token" };

void maskSecrets(nlohmann::ordered_json& value)
{
    if (value.is_object()) {
        // Keys are matched at any depth, so {"user":{"password":"x"}} becomes
        // {"user":{"password":"***"}}. A masked value's contents are not walked.
        for (auto& [key, item] : value.items()) {
            if (secretKeys.count(key))
                item = RequestJournal::mask;
            else
                maskSecrets(item);
        }
    } else if (value.is_array()) {
        for (auto& item : value)
            maskSecrets(item);
    }
}

nlohmann::ordered_json bodySummary(const HttpRequest& request)
{
    // An empty body is stored as null.
    if (request.body.isEmpty())
        return nullptr;
    const QByteArray contentType = request.header("content-type");
    // Multipart bodies are tried first and are recorded as each part's name, file name, content
    // type and byte size, never the part data.
    if (auto form = MultipartForm::parse(contentType, request.body)) {
        nlohmann::ordered_json parts = nlohmann::ordered_json::array();
        for (const auto& part : form->parts()) {
            parts.push_back({ { "name", part.name.toStdString() }, { "fileName", part.fileName.toStdString() },
                { "contentType", part.contentType.toStdString() }, { "size", part.data.size() } });
        }
        return { { "multipart", parts } };
    }
    nlohmann::ordered_json parsed
        = nlohmann::ordered_json::parse(request.body.cbegin(), request.body.cend(), nullptr, false);
    // A body that is neither multipart nor JSON is stored only as its byte count.
    if (parsed.is_discarded())
        return { { "size", request.body.size() } };
    maskSecrets(parsed);
    return parsed;
}

} // namespace

void RequestJournal::record(const HttpRequest& request, int status)
{
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    for (const auto& [name, value] : request.headers) {
        // Only these two header names, in lower case, are masked, and every other header value is
        // kept as received.
        const bool secret = name == "authorization" || name == "x-api-key";
        headers[name.toStdString()] = secret ? std::string(mask) : value.toStdString();
    }
    nlohmann::ordered_json query = nlohmann::ordered_json::object();
    for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded))
        query[key.toStdString()] = key == u"signature" ? std::string(mask) : value.toStdString();

    nlohmann::ordered_json entry;
    entry["method"] = request.method.toStdString();
    entry["path"] = request.path().toStdString();
    entry["query"] = query;
    entry["headers"] = headers;
    entry["body"] = bodySummary(request);
    entry["status"] = status;
    entry["receivedAt"] = Clock::nowMs();
    m_entries.push_back(std::move(entry));
    // With a capacity of 2000, the 2001st record pushes out the oldest, so entries() returns at
    // most the latest 2000.
    while (m_entries.size() > capacity)
        m_entries.pop_front();
}

nlohmann::ordered_json RequestJournal::entries() const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& entry : m_entries)
        list.push_back(entry);
    return list;
}
