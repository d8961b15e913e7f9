#pragma once

#include <mqtt/iaction_listener.h>
#include <mqtt/token.h>

#include <functional>

// Outcome of one client operation (connect, subscribe, publish...). Runs on the client's thread:
// the handlers only copy what they need and post it through the event bridge.
class MqttActionListener : public mqtt::iaction_listener {
public:
    using Handler = std::function<void(const mqtt::token&)>;

    MqttActionListener(Handler onSuccess, Handler onFailure)
        : m_onSuccess(std::move(onSuccess)), m_onFailure(std::move(onFailure))
    {
    }

    void on_success(const mqtt::token& token) override
    {
        if (m_onSuccess)
            m_onSuccess(token);
    }
    void on_failure(const mqtt::token& token) override
    {
        if (m_onFailure)
            m_onFailure(token);
    }

private:
    Handler m_onSuccess;
    Handler m_onFailure;
};
