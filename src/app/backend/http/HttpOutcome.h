#pragma once

#include "backend/http/HttpFailure.h"
#include "backend/http/HttpResponse.h"

#include <optional>

// What one call of the HTTP client ends with: an answer with a status in 200–299, or a failure.
struct HttpOutcome {
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;

    static HttpOutcome success(HttpResponse response) { return HttpOutcome { std::move(response), std::nullopt }; }
    static HttpOutcome failed(HttpFailure failure) { return HttpOutcome { std::nullopt, std::move(failure) }; }
    bool isSuccess() const { return !failure.has_value(); }
};
