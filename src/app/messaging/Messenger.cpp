/*
 * Joins one component to the shared MQTT connection. At construction it builds one broker per type
 * the factory allows, records each broker's topics and mirrors the provider's connection state. A
 * type's first subscriber makes it request that type's topics, and its last one leaving releases
 * them. Every publication on the connection arrives here and is filtered by topic before reaching
 * that type's subscribers; publishing checks the mirrored state before handing the envelope and
 * payload text to the provider.
 */
#include "messaging/Messenger.h"

#include "core/exceptions/AppException.h"
#include "core/ExceptionText.h"
#include "logging/Logger.h"

#include <exception>

Messenger::Messenger(std::shared_ptr<MqttProvider> provider, BrokerFactory factory)
    : m_provider(std::move(provider)), m_factory(std::move(factory))
{
    for (const CoreMessageType type : {CoreMessageType::rtc, CoreMessageType::status, CoreMessageType::control,
                                       CoreMessageType::info, CoreMessageType::pairing}) {
        // A type without a broker, such as status without a subject, is in no map, so broker()
        // returns null for it.
        if (auto broker = m_factory.createBroker(type)) {
            const QStringList topics = broker->allSubtopics();
            m_relatedTopics.emplace(type, QSet<QString>(topics.begin(), topics.end()));
            m_brokers.emplace(type, std::move(broker));
        }
    }
    // Starts from the provider's current state, or disconnected when it reports none.
    m_state = m_provider->connectionState().value_or(BrokerConnectionState::disconnected);
    // This Messenger is the connection's context, so the handler goes away with it.
    QObject::connect(m_provider.get(), &MqttProvider::connectionStateChanged, this, [this](BrokerConnectionState state) {
        m_state = state;
        Q_EMIT connectionStateChanged(state);
    });
}

Messenger::~Messenger()
{
    // Topics nobody else needs are not kept subscribed for a Messenger that is gone.
    for (const CoreMessageType type : std::as_const(m_requiredTypes))
        m_provider->releaseTopics(m_brokers.at(type)->allSubtopics());
}

std::shared_ptr<Messenger> Messenger::make(const MqttSettings& settings, std::shared_ptr<MqttProvider> provider)
{
    provider->set(settings);
    // Only both role and subject together give a subject session; either one alone builds the
    // subjectless factory.
    const BrokerFactory factory = settings.role && settings.subjectId
        ? BrokerFactory::makeSubject(settings.groupId, *settings.subjectId, settings.deviceId)
        : BrokerFactory::make(settings.groupId, settings.deviceId);
    auto messenger = std::make_shared<Messenger>(provider, factory);
    auto* raw = messenger.get();
    // Every publication of the connection comes here; messageReceived drops those not on this
    // Messenger's topics.
    provider->addObserver(raw, [raw](const QString& topic, const std::shared_ptr<const BaseMessage>& message) {
        raw->messageReceived(topic, message);
    });
    return messenger;
}

const MessageBroker* Messenger::broker(CoreMessageType type) const
{
    const auto found = m_brokers.find(type);
    return found == m_brokers.end() ? nullptr : found->second.get();
}

void Messenger::subscribe(CoreMessageType type, QObject* subscriber, Callback callback)
{
    auto& holders = m_subscribers[type];
    bool replaced = false;
    for (auto& holder : holders) {
        // The callback is replaced in place, so the subscriber keeps its original delivery
        // position.
        if (holder.identity == subscriber) {
            holder.callback = callback;
            replaced = true;
        }
    }
    if (!replaced) {
        holders.append(WeakMesengerSubscriberHolder{QPointer<QObject>(subscriber), subscriber, std::move(callback)});
        // On first subscription to a type, the subscriber's destruction removes it from every type
        // and releases topics no longer used.
        QObject::connect(subscriber, &QObject::destroyed, this, [this, subscriber] { removeSubscriber(subscriber); });
    }
    const MessageBroker* typeBroker = broker(type);
    // Topics are asked for once per type, however many subscribers; a type without a broker still
    // records the subscriber but asks for nothing.
    if (!typeBroker || m_requiredTypes.count(type))
        return;
    m_requiredTypes.insert(type);
    m_provider->requireTopics(typeBroker->allSubtopics());
}

void Messenger::unsubscribe(CoreMessageType type, QObject* subscriber)
{
    const auto found = m_subscribers.find(type);
    if (found != m_subscribers.end())
        found->second.removeIf([subscriber](const auto& holder) { return holder.identity == subscriber; });
    // Runs even when the subscriber was not found; nothing is released while others remain.
    releaseIfUnused(type);
}

void Messenger::unsubscribeFromAll()
{
    m_subscribers.clear();
    // Iterates a copy because releaseIfUnused erases from m_requiredTypes; with no subscribers
    // left, every required type is released.
    for (const CoreMessageType type : std::set<CoreMessageType>(m_requiredTypes))
        releaseIfUnused(type);
}

void Messenger::removeSubscriber(const QObject* identity)
{
    for (auto& [type, holders] : m_subscribers) {
        holders.removeIf([identity](const auto& holder) { return holder.identity == identity; });
        releaseIfUnused(type);
    }
}

void Messenger::releaseIfUnused(CoreMessageType type)
{
    const auto found = m_subscribers.find(type);
    if (found != m_subscribers.end() && !found->second.isEmpty())
        return;
    // A type never required returns here, so its topics are never released twice.
    if (!m_requiredTypes.erase(type))
        return;
    m_provider->releaseTopics(m_brokers.at(type)->allSubtopics());
}

bool Messenger::publish(const BaseMessage& message)
{
    const MessageBroker* typeBroker = broker(message.type());
    if (!typeBroker)
        return false;
    return publishOn(typeBroker->sendTopic(message.toMessage()), message);
}

bool Messenger::publishPeerMessage(const BaseMessage& message, const QString& peerId)
{
    const MessageBroker* typeBroker = broker(message.type());
    if (!typeBroker)
        return false;
    QString topic = typeBroker->sendTopic(message.toMessage());
    // Send topic "p/rtc" and peer "d7" give "p/rtc/d7"; a topic already ending in the peer id is
    // used as is.
    if (!topic.endsWith(peerId))
        topic += QLatin1Char('/') + peerId;
    return publishOn(topic, message);
}

bool Messenger::publishOn(const QString& topic, const BaseMessage& message)
{
    // The state mirrored from the provider's signal decides, without asking the provider.
    if (m_state != BrokerConnectionState::connected) {
        Logger::warning(LogType::mqtt, QStringLiteral("Mqtt not in connected state, message cannot be sent"));
        return false;
    }
    try {
        m_provider->publish(topic, message.toMessage(), message.dataText());
        return true;
    } catch (const AppException& error) {
        // The connection went down between the state and the send; the message is lost as when
        // the state already said so.
        Logger::warning(LogType::mqtt, QStringLiteral("Mqtt not in connected state, message cannot be sent - ") + error.text());
        return false;
    }
}

void Messenger::messageReceived(const QString& topic, const std::shared_ptr<const BaseMessage>& message)
{
    const CoreMessageType type = message->type();
    // Every Messenger hears every publication of the shared connection: one look-up tells whether
    // it came on one of this type's own topics.
    const auto related = m_relatedTopics.find(type);
    // Publications on another Messenger's topics, or on another type's topics, stop here.
    if (related == m_relatedTopics.end() || !related->second.contains(topic))
        return;
    const auto found = m_subscribers.find(type);
    // A type with no subscribers is dropped after the topic check.
    if (found == m_subscribers.end() || found->second.isEmpty())
        return;
    // A copy: a subscriber may subscribe or unsubscribe while the message is delivered.
    const QList<WeakMesengerSubscriberHolder> holders = found->second;
    for (const auto& holder : holders) {
        try {
            // Each subscriber is isolated: one that throws is logged, and the rest still get the
            // message.
            holder.action(message);
        } catch (...) {
            Logger::error(LogType::mqtt, QStringLiteral("Failed to parse MQTT message - exception - ")
                                             + exceptionText(std::current_exception()));
        }
    }
}
