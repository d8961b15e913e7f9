#pragma once

#include <QObject>

#include <functional>
#include <mutex>

// Hands events from the MQTT client's own thread to the UI event loop. The client's callbacks hold a
// shared reference to the bridge, never to the provider, so a callback that comes late finds either
// a live receiver or a detached bridge, and never touches application state off the loop.
class MqttEventBridge {
public:
    explicit MqttEventBridge(QObject* receiver) : m_receiver(receiver) {}

    // Any thread: queues the event on the receiver's thread; dropped once detached.
    void post(std::function<void()> event);
    // UI thread, before the receiver goes away.
    void detach();

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};
