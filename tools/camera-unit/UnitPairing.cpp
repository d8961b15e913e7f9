/*
 * Runs the pairing exchange over its own UnitMqttClient on the group's pairing topic. start()
 * connects. Each connected() subscribes again, and the first subscribed() makes the producer log
 * its code or starts the consumer's request timer. onMessage() filters what arrives and dispatches
 * by role and subtype to handleRequest(), handleResponse() or handleAcknowledgement(); decide()
 * publishes the producer's answer, either at once or when the script calls it. finish(), or a
 * declined response, sets m_finished, closes the connection and emits paired() or declined();
 * after that every message is ignored.
 */
#include "UnitPairing.h"

#include "EventLog.h"
#include "ReceivedPublication.h"

#include "messaging/CoreMessageType.h"
#include "messaging/MqttPayloadCodec.h"
#include "messaging/model/PairingMessageSubtype.h"
#include "messaging/model/PairingRequest.h"
#include "messaging/model/PairingResponse.h"

#include <QDateTime>

#include <exception>

namespace {
// Consumer's request period. The timer's first tick comes one full interval after listening
// starts.
constexpr int kRequestIntervalMs = 2000;
// A request sent before the declined device heard the answer must not ask again.
constexpr qint64 kDeclinedQuietMs = 4000;
// Upper bound in ms, both for waiting on the acknowledgement's publication and for leaving the
// broker.
constexpr int kLastWordsMs = 3000;
// The version of the pairing records this side speaks.
const QString kPairingVersion = QStringLiteral("1.3");

std::string text(const QString& value)
{
    return value.toStdString();
}
} // namespace

UnitPairing::UnitPairing(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    // Not single-shot: it repeats until handleResponse() or finish() stops it.
    m_requestTimer.setInterval(kRequestIntervalMs);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        // Each tick builds a fresh request. publish() drops it while disconnected, so a lost
        // request is simply sent again at the next tick.
        publish(wireName(PairingMessageSubtype::request),
            PairingRequest { m_settings.deviceName, kPairingVersion, m_settings.platform }.toJson());
    });
}

UnitPairing::~UnitPairing() = default;

QString UnitPairing::topic() const
{
    // For example, groupId "g1" gives "wimsy3/g1/pairing".
    return QStringLiteral("wimsy3/") + m_settings.groupId + QStringLiteral("/pairing");
}

void UnitPairing::start()
{
    UnitMqttClient::Settings connection = m_settings.connection;
    // The connection settings are copied unchanged except for the client id, which is derived from
    // the device id.
    connection.clientId = QStringLiteral("wimsy3-pairing-") + m_settings.deviceId;
    m_client = std::make_unique<UnitMqttClient>(std::move(connection));
    connect(m_client.get(), &UnitMqttClient::connected, this, &UnitPairing::onConnected);
    connect(m_client.get(), &UnitMqttClient::subscribed, this, &UnitPairing::onSubscribed);
    connect(m_client.get(), &UnitMqttClient::connectionLost, this, [] {
        EventLog::write({ { "event", "disconnected" } });
    });
    connect(m_client.get(), &UnitMqttClient::messageArrived, this, &UnitPairing::onMessage);
    m_client->start();
}

void UnitPairing::onConnected()
{
    EventLog::write({ { "event", "connected" } });
    // A clean session: every connection subscribes afresh.
    m_client->subscribe({ topic() });
}

void UnitPairing::onSubscribed()
{
    // subscribed() arrives again after every reconnection. Only the first one starts the role's
    // work, so the code is not printed twice and the timer is not restarted.
    if (m_listening)
        return;
    m_listening = true;
    if (m_settings.role == Role::producer) {
        EventLog::write(
            { { "event", "pairingCode" }, { "code", text(m_settings.code) }, { "groupId", text(m_settings.groupId) } });
    } else {
        // The first request after one interval, then one per interval until an answer.
        m_requestTimer.start();
    }
}

void UnitPairing::onMessage(const QString& topic, const QByteArray& payload)
{
    // After finishing nothing is handled, and publications on any other topic are skipped as well.
    if (m_finished || topic != this->topic())
        return;
    // This device's id is passed to the reader; a publication it rejects yields nothing and is
    // dropped without a log.
    const auto decoded = ReceivedPublication::read(topic, payload, m_settings.deviceId);
    if (!decoded)
        return;
    const Message& message = decoded->message;
    // A sender without an id could be neither kept as the peer nor held in m_declined.
    if (message.sender.isEmpty()) {
        ignore(message.subtype, message.sender, "no sender");
        return;
    }
    const auto subtype = fromWireName<PairingMessageSubtype>(message.subtype);
    // Both the type must be pairing and the subtype must be a known pairing subtype.
    if (fromWireName<CoreMessageType>(message.type) != CoreMessageType::pairing || !subtype) {
        ignore(message.subtype, message.sender, "not a pairing message");
        return;
    }
    // A publication without data gives the handlers a null value. An exception while reading the
    // data is logged as unreadable instead of leaving the slot.
    const nlohmann::ordered_json data = decoded->data.value_or(nlohmann::ordered_json());
    try {
        if (m_settings.role == Role::consumer && subtype == PairingMessageSubtype::response)
            handleResponse(message.sender, data);
        else if (m_settings.role == Role::producer && subtype == PairingMessageSubtype::request)
            handleRequest(message.sender, data);
        else if (m_settings.role == Role::producer && subtype == PairingMessageSubtype::responseack)
            handleAcknowledgement(message.sender);
        else
            ignore(message.subtype, message.sender, "not for this role");
    } catch (const std::exception& error) {
        EventLog::write({ { "event", "unreadable" }, { "topic", text(topic) }, { "error", error.what() } });
    }
}

void UnitPairing::handleRequest(const QString& sender, const nlohmann::ordered_json& data)
{
    // The request is read before any state changes, so an unreadable one throws with m_peer
    // untouched.
    const PairingRequest request = PairingRequest::fromMap(data);
    // Only one request is shown at a time; any request, even a repeat from the shown device, is
    // ignored until that one is declined.
    if (!m_peer.isEmpty()) {
        // The device shown repeats its request until it hears the answer; another one waits its turn.
        ignore(QStringLiteral("request"), sender, sender == m_peer ? "already shown" : "another request is shown");
        return;
    }
    const auto declined = m_declined.find(sender);
    // Example: a device is declined at t=0 s. Its request at 3.9 s is ignored, and one at 4.1 s is
    // shown again. The entry stays in the map and is restarted by a later decline.
    if (declined != m_declined.end() && !declined->second.hasExpired(kDeclinedQuietMs)) {
        ignore(QStringLiteral("request"), sender, "declined lately");
        return;
    }
    m_peer = sender;
    // A newly shown device starts unaccepted, whatever the previous one was.
    m_accepted = false;
    EventLog::write(
        { { "event", "pairingRequest" }, { "peer", text(sender) }, { "deviceName", text(request.deviceName) } });
    // With the script answer nothing is sent until decide() is called from outside.
    if (m_settings.answer != Answer::script)
        decide(m_settings.answer == Answer::accept);
}

bool UnitPairing::decide(bool accept)
{
    // False when this is not the producer, no request is shown, an answer was already accepted
    // (each device is answered once) or the exchange is over.
    if (m_settings.role != Role::producer || m_peer.isEmpty() || m_accepted || m_finished)
        return false;
    publish(wireName(PairingMessageSubtype::response),
        PairingResponse { m_settings.deviceName, kPairingVersion, m_settings.platform, accept }.toJson());
    // On accept m_peer is kept so the acknowledgement can be matched. On decline it is cleared so
    // the next request can be shown, and that device's quiet time starts.
    if (accept) {
        m_accepted = true;
    } else {
        m_declined[m_peer].start();
        m_peer.clear();
    }
    return true;
}

void UnitPairing::handleAcknowledgement(const QString& sender)
{
    // Only an acknowledgement from the answered device, after it was accepted, completes the
    // pairing.
    if (sender != m_peer)
        ignore(QStringLiteral("responseack"), sender, "not the device answered");
    else if (!m_accepted)
        ignore(QStringLiteral("responseack"), sender, "not accepted");
    else
        finish(sender);
}

void UnitPairing::handleResponse(const QString& sender, const nlohmann::ordered_json& data)
{
    const PairingResponse response = PairingResponse::fromMap(data);
    // Any response, accepted or not, ends the requests; the sender of the first response is taken
    // as the peer without further checks.
    m_requestTimer.stop();
    if (response.accepted) {
        // The acknowledgement carries no data. It is published with waiting, so it reaches the
        // broker before finish() closes the connection.
        publish(wireName(PairingMessageSubtype::responseack), std::nullopt, true);
        finish(sender);
        return;
    }
    // Set before disconnecting, so anything still arriving is ignored.
    m_finished = true;
    m_client->disconnectAndWait(kLastWordsMs);
    EventLog::write({ { "event", "pairingDeclined" } });
    Q_EMIT declined();
}

void UnitPairing::finish(const QString& peerId)
{
    // Finished first, so no message handled during the disconnect can start anything new.
    m_finished = true;
    m_requestTimer.stop();
    // The unit that runs next has a connection of its own.
    m_client->disconnectAndWait(kLastWordsMs);
    EventLog::write({ { "event", "paired" }, { "peer", text(peerId) } });
    Q_EMIT paired(peerId);
}

void UnitPairing::ignore(const QString& subtype, const QString& sender, const char* why)
{
    EventLog::write(
        { { "event", "ignored" }, { "subtype", text(subtype) }, { "sender", text(sender) }, { "why", why } });
}

bool UnitPairing::publish(const QString& subtype, const std::optional<QString>& dataText, bool wait)
{
    // Nothing is sent while disconnected: the result is false and no "published" line is logged.
    if (!m_client->isConnected())
        return false;
    // Envelope: this device as sender, the current time in ms since the epoch, type pairing and
    // the given subtype.
    const Message envelope { m_settings.deviceId, QDateTime::currentMSecsSinceEpoch(),
        wireName(CoreMessageType::pairing), subtype };
    const QByteArray bytes = MqttPayloadCodec::encode(MqttPayloadCodec::publicationText(envelope, dataText));
    // A fire-and-forget publication counts as delivered; only the waiting form reports whether the
    // broker acknowledged it in time.
    bool delivered = true;
    if (wait)
        delivered = m_client->publishAndWait(topic(), bytes, kLastWordsMs);
    else
        m_client->publish(topic(), bytes);
    // Logged whether or not a waited publication got through.
    EventLog::write(
        { { "event", "published" }, { "topic", text(topic()) }, { "type", "pairing" }, { "subtype", text(subtype) } });
    return delivered;
}
