#pragma once

#include "http/HttpRequest.h"

#include <nlohmann/json.hpp>

#include <deque>

// The requests the backend received, newest last, for tests that check what the station sent. Kept
// in memory only. Credentials never enter it: the "Authorization" and "X-API-Key" values, clip link
// signatures and password and token fields of JSON bodies are masked; multipart bodies are summarised.
class RequestJournal {
public:
    void record(const HttpRequest& request, int status);
    nlohmann::ordered_json entries() const;
    void clear() { m_entries.clear(); }

    static constexpr const char* mask = "***";

private:
    static constexpr size_t capacity = 2000;
    std::deque<nlohmann::ordered_json> m_entries;
};
