#pragma once

#include "backend/http/HttpInterceptor.h"

// Names the signed-in user on every call ("x-user-uuid") once the user is known.
class UserIdInterceptor : public HttpInterceptor {
public:
    void onRequest(HttpCall& call) override;
};
