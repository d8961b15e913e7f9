#pragma once

#include "backend/http/HttpInterceptor.h"

// Names this installation on every call ("x-device-uuid") once the device id is known.
class DeviceIdInterceptor : public HttpInterceptor {
public:
    void onRequest(HttpCall& call) override;
};
