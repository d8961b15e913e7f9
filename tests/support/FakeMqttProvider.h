/*
 * Stands in for the broker connection in memory. connect and disconnect only set the state and
 * emit connectionStateChanged, and publish encodes the message with MqttPayloadCodec and appends
 * it to published. Topics are kept as a plain list. deliver builds a received message and hands it
 * to each registered Messenger that still exists. Settings passed to set are ignored.
 */
#pragma once

#include "messaging/Messenger.h"
#include "messaging/MqttPayloadCodec.h"
#include "messaging/MqttProvider.h"

#include <QList>
#include <QPointer>

// A broker connection without a broker: it records every publication (topic and the exact bytes
// that would go out), connects and disconnects when told, and delivers publications to the
// Messengers made on it as the real connection does.
class FakeMqttProvider : public MqttProvider {
public:
    struct Publication {
        QString topic;
        QByteArray bytes;
    };

    void set(const MqttSettings&) override { }
    void connect() override { setState(BrokerConnectionState::connected); }
    void disconnect() override { setState(BrokerConnectionState::disconnected); }
    void publish(const QString& topic, const Message& message, const std::optional<QString>& dataText) override
    {
        // Publishing while not connected throws, so a test must call connect first.
        if (m_state != BrokerConnectionState::connected)
            throw std::runtime_error("not connected");
        published.append({ topic, MqttPayloadCodec::encode(MqttPayloadCodec::publicationText(message, dataText)) });
    }
    void addObserver(Messenger* messenger, WeakMqttSubscriberHolder::Callback callback) override
    {
        m_observers.append(WeakMqttSubscriberHolder { QPointer<Messenger>(messenger), std::move(callback) });
    }
    std::optional<BrokerConnectionState> connectionState() const override { return m_state; }
    QString getClientId() const override { return QStringLiteral("fake"); }
    QStringList subscribedTopics() const override { return m_topics; }
    void requireTopics(const QStringList& topics) override
    {
        for (const QString& topic : topics) {
            // There is no reference counting: a topic required twice is stored once, and the first
            // release removes it.
            if (!m_topics.contains(topic))
                m_topics.append(topic);
        }
    }
    void releaseTopics(const QStringList& topics) override
    {
        for (const QString& topic : topics)
            m_topics.removeAll(topic);
    }

    void setState(BrokerConnectionState state)
    {
        m_state = state;
        Q_EMIT connectionStateChanged(state);
    }
    // A publication arriving from the broker: envelope fields and the payload's JSON text, if any.
    void deliver(const QString& topic, const QString& sender, const QString& type, const QString& subtype,
        const std::optional<QString>& dataText = std::nullopt)
    {
        // Every delivery carries the same fixed value in the envelope, so identical calls produce
        // identical messages.
        const Message message { sender, 1700000000000, type, subtype };
        std::optional<nlohmann::ordered_json> data;
        // Invalid JSON text makes parse throw out of deliver.
        if (dataText)
            data = nlohmann::ordered_json::parse(dataText->toStdString());
        const auto received = MqttPayloadCodec::received(message, std::move(data));
        // Iterates over a copy so that a callback which registers another observer does not change
        // the list being walked.
        const QList<WeakMqttSubscriberHolder> observers = m_observers;
        for (const auto& holder : observers) {
            // The QPointer is null once the Messenger is destroyed; its holder is skipped but
            // stays in the list.
            if (holder.messenger)
                holder.callback(topic, received);
        }
    }

    QList<Publication> published;

private:
    std::optional<BrokerConnectionState> m_state = BrokerConnectionState::disconnected;
    QList<WeakMqttSubscriberHolder> m_observers;
    QStringList m_topics;
};
