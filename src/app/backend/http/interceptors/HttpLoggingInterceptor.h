#pragma once

#include "backend/http/HttpInterceptor.h"

// Logs every call, its answer and its failure with type http, then hands them on unchanged.
// Headers and bodies appear only for calls that carry no credentials (HttpLogRedaction).
class HttpLoggingInterceptor : public HttpInterceptor {
public:
    void onRequest(HttpCall& call) override;
    void onResponse(const HttpCall& call, const HttpResponse& response) override;
    QCoro::Task<HttpOutcome> onError(const HttpCall& call, HttpOutcome outcome) override;
};
