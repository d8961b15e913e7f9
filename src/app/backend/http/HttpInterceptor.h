#pragma once

#include "backend/http/HttpCall.h"
#include "backend/http/HttpOutcome.h"

#include <QCoroTask>

// A step every call of the HTTP client passes through, in the order the client holds them.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    // Before sending: may add headers.
    virtual void onRequest(HttpCall& call) { Q_UNUSED(call) }
    // After an answer with a status in 200–299.
    virtual void onResponse(const HttpCall& call, const HttpResponse& response)
    {
        Q_UNUSED(call)
        Q_UNUSED(response)
    }
    // After a failure: hands on the failure (changed or not), or a new outcome that replaces it. A
    // success ends the chain.
    virtual QCoro::Task<HttpOutcome> onError(const HttpCall& call, HttpOutcome outcome)
    {
        Q_UNUSED(call)
        co_return outcome;
    }
};
