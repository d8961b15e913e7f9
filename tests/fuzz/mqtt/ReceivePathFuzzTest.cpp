#include "core/ServiceRegistry.h"
#include "logging/Logger.h"
#include "messaging/InfoMessage.h"
#include "messaging/Messenger.h"
#include "messaging/model/BatteryData.h"
#include "messaging/model/IceCandidate.h"
#include "messaging/model/MotionDetectionSettingsData.h"
#include "messaging/model/SessionDescriptionMessage.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/RtcMessage.h"
#include "messaging/StatusMessage.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Counts error records only; the receive path's debug lines would dominate the run otherwise.
class CountingSink : public LoggerService {
public:
    explicit CountingSink(int* errors) : m_errors(errors) {}
    void log(const LogEntity&) override { ++*m_errors; }

private:
    int* m_errors;
};

const QList<QByteArray>& seeds()
{
    static const QList<QByteArray> list{
        "{\"data\":{\"level\":50,\"state\":\"charging\"},\"sender\":\"u\",\"timestamp\":1,\"type\":\"status\",\"subtype\":\"battery\"}",
        "{\"data\":{\"enable\":true,\"motionDetectionIntensity\":\"HIGH\"},\"sender\":\"u\",\"timestamp\":1,\"type\":\"status\",\"subtype\":\"motionDetectionSettings\"}",
        "{\"data\":{\"version\":\"1\",\"platform\":\"ios\",\"role\":\"slave\",\"subjectIds\":[\"A\"],\"deviceName\":\"Crib\",\"appState\":\"foreground\"},\"sender\":\"u\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"ping\"}",
        "{\"sender\":\"u\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"bye\"}",
        "{\"data\":\"unimplemented\",\"sender\":\"u\",\"timestamp\":1,\"type\":\"info\",\"subtype\":\"monitoringRejected\"}",
        "{\"data\":[{\"sdp\":\"candidate:1\",\"sdpMLineIndex\":0,\"sdpMid\":\"0\"}],\"sender\":\"u\",\"timestamp\":1,\"type\":\"rtc\",\"subtype\":\"addIce\"}",
        "{\"data\":{\"type\":\"OFFER\",\"description\":\"v=0\"},\"sender\":\"u\",\"timestamp\":1,\"type\":\"rtc\",\"subtype\":\"sdp\"}",
        "{\"data\":{\"subjectId\":\"A\",\"deviceId\":\"station\"},\"sender\":\"u\",\"timestamp\":1,\"type\":\"control\",\"subtype\":\"callToMonitor\"}",
    };
    return list;
}

const QList<QByteArray>& dictionary()
{
    static const QList<QByteArray> words{"{", "}", "[", "]", ",", ":", "\"", "null", "true", "1e999", "-1",
                                         "18446744073709551616", "\"data\"", "\"type\"", "\"subtype\"", "\"STATUS\"",
                                         "\"sender\"", "\"timestamp\"", "\\u0000", "\xC5\x98", "\xFF", "{}", "[]"};
    return words;
}

QByteArray mutate(QByteArray input, QRandomGenerator& random)
{
    const int steps = 1 + int(random.bounded(4));
    for (int i = 0; i < steps; ++i) {
        const qsizetype size = input.size();
        const qsizetype at = size ? qsizetype(random.bounded(quint32(size))) : 0;
        switch (random.bounded(7)) {
        case 0: // flip one byte
            if (size)
                input[at] = char(input[at] ^ char(1 << random.bounded(8)));
            break;
        case 1: // insert a random byte
            input.insert(at, char(random.bounded(256)));
            break;
        case 2: // cut a piece
            input.remove(at, qsizetype(random.bounded(quint32(size - at + 1))));
            break;
        case 3: // truncate
            input.truncate(at);
            break;
        case 4: // insert a JSON-ish word
            input.insert(at, dictionary()[random.bounded(dictionary().size())]);
            break;
        case 5: // splice with another seed
        {
            const QByteArray& other = seeds()[random.bounded(seeds().size())];
            input = input.left(at) + other.mid(random.bounded(quint32(other.size())));
            break;
        }
        default: // random bytes
        {
            QByteArray noise(qsizetype(random.bounded(64)), Qt::Uninitialized);
            for (auto& byte : noise)
                byte = char(random.bounded(256));
            input = noise;
        }
        }
    }
    return input;
}

} // namespace

class ReceivePathFuzzTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomPayloadsNeverCrashTheReceivePath()
    {
        ServiceRegistry::instance().reset();
        int errors = 0;
        std::vector<std::unique_ptr<LoggerService>> sinks;
        sinks.push_back(std::make_unique<CountingSink>(&errors));
        ServiceRegistry::instance().registerSingletonSafe(
            std::make_shared<Logger>(LoggerConfiguration{LogLevel::error, Excludes{}}, std::move(sinks)));

        auto provider = std::make_shared<MqttProviderImpl>();
        MqttSettings session;
        session.deviceId = QStringLiteral("station");
        session.groupId = QStringLiteral("g");
        session.subjectId = QStringLiteral("A");
        session.role = DeviceRole::master;
        MqttSettings discoverySettings = session;
        discoverySettings.subjectId.reset();
        discoverySettings.role.reset();
        auto subjectMessenger = Messenger::make(session, provider);
        auto discoveryMessenger = Messenger::make(discoverySettings, provider);

        // Subscribers read the payloads as the components do, so record reading is fuzzed too.
        int routed = 0;
        QObject reader;
        const auto read = [&routed](const std::shared_ptr<const BaseMessage>& message) {
            ++routed;
            if (const auto* info = dynamic_cast<const InfoMessage*>(message.get()))
                info->getPingPongData();
            if (const auto* status = dynamic_cast<const StatusMessage*>(message.get())) {
                const auto data = message->json().value_or(nlohmann::ordered_json::object());
                if (status->subtype == StatusMessageSubtype::battery)
                    BatteryData::fromMap(data).normalizedState();
                if (status->subtype == StatusMessageSubtype::motionDetectionSettings)
                    MotionDetectionSettingsData::fromMap(data);
            }
            if (const auto* rtc = dynamic_cast<const RtcMessage*>(message.get())) {
                if (rtc->subtype == RtcMessageSubtype::addIce && message->data)
                    IceCandidate::listFromMap(*message->data);
                if (rtc->subtype == RtcMessageSubtype::sdp && message->json())
                    SessionDescriptionMessage::fromMap(*message->json());
            }
        };
        for (const auto type : {CoreMessageType::rtc, CoreMessageType::status, CoreMessageType::control, CoreMessageType::info})
            subjectMessenger->subscribe(type, &reader, read);
        discoveryMessenger->subscribe(CoreMessageType::info, &reader, read);
        discoveryMessenger->subscribe(CoreMessageType::control, &reader, read);

        const QStringList topics{QStringLiteral("g/A/status/battery"), QStringLiteral("wimsy3/g/A/status/battery"),
                                 QStringLiteral("wimsy3/g/A/status/motionDetectionSettings"),
                                 QStringLiteral("wimsy3/g/deviceDiscovery"), QStringLiteral("wimsy3/g/rtc/station"),
                                 QStringLiteral("wimsy3/g/control/callToMonitor")};
        const quint32 seed = qEnvironmentVariableIsSet("WIMSY_FUZZ_SEED") ? quint32(qEnvironmentVariableIntValue("WIMSY_FUZZ_SEED"))
                                                                         : 20261215u;
        const int runs = qEnvironmentVariableIsSet("WIMSY_FUZZ_RUNS") ? qEnvironmentVariableIntValue("WIMSY_FUZZ_RUNS") : 200000;
        QRandomGenerator random(seed);
        for (int i = 0; i < runs; ++i) {
            const QByteArray payload = mutate(seeds()[random.bounded(seeds().size())], random);
            provider->deliver(topics[random.bounded(topics.size())], payload);
        }
        qInfo("%d random payloads (seed %u): %d routed to subscribers, %d error lines", runs, seed, routed, errors);
        // Something got through and something was refused, or the mutations did not exercise the path.
        QVERIFY(routed > 0);
        QVERIFY(errors > 0);

        // The receive path is still sound afterwards.
        const int before = routed;
        provider->deliver(QStringLiteral("wimsy3/g/deviceDiscovery"), seeds()[3]);
        QCOMPARE(routed, before + 2);
        ServiceRegistry::instance().reset();
    }
};

QTEST_GUILESS_MAIN(ReceivePathFuzzTest)
#include "ReceivePathFuzzTest.moc"
