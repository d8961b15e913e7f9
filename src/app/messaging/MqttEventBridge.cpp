#include "messaging/MqttEventBridge.h"

void MqttEventBridge::post(std::function<void()> event)
{
    std::lock_guard lock(m_mutex);
    // The mutex shared with detach means no event is queued once detach has returned.
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, std::move(event), Qt::QueuedConnection);
}

void MqttEventBridge::detach()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}
