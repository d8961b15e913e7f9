/*
 * Feeds mutated MQTT publications through the station's receive path and checks that nothing
 * crashes. The test registers a logger whose sink counts error records and creates a broker-less
 * `MqttProviderImpl`. On it run the station's `DeviceDiscovererImpl` and `MasterSubject`, plus a
 * reader subscribed through two more Messengers. `seeds` holds one valid publication per subtype;
 * `EnvelopeMutator` edits them, and `deliver` pushes each result on the topic `topicFor` gives.
 * The reader decodes each routed payload once with `readPayload`. Afterwards the test checks the
 * shares that were routed, decoded, read and refused, then that the components still react to
 * valid publications.
 */
#include "EnvelopeMutator.h"

#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "features/monitoring/MasterSubject.h"
#include "logging/Logger.h"
#include "messaging/ControlMessage.h"
#include "messaging/InfoMessage.h"
#include "messaging/Messenger.h"
#include "messaging/MqttPayloadCodec.h"
#include "messaging/MqttProviderImpl.h"
#include "messaging/PairingMessage.h"
#include "messaging/RtcMessage.h"
#include "messaging/StatusMessage.h"
#include "messaging/model/AudioAnalysisData.h"
#include "messaging/model/AudioAnalysisSettingsData.h"
#include "messaging/model/AudioLevelData.h"
#include "messaging/model/AudioTresholdData.h"
#include "messaging/model/BatteryData.h"
#include "messaging/model/CallToMonitorData.h"
#include "messaging/model/CameraServerData.h"
#include "messaging/model/ConnectivityData.h"
#include "messaging/model/CurrentCameraIdData.h"
#include "messaging/model/IceCandidate.h"
#include "messaging/model/LullabyData.h"
#include "messaging/model/MonitoringRejectionReason.h"
#include "messaging/model/MotionData.h"
#include "messaging/model/MotionDetectionSettingsData.h"
#include "messaging/model/NotificationsSettingsData.h"
#include "messaging/model/PairingRequest.h"
#include "messaging/model/PairingResponse.h"
#include "messaging/model/SaveModeData.h"
#include "messaging/model/SessionDescriptionMessage.h"
#include "messaging/model/SpeakData.h"
#include "messaging/model/SubjectActivityData.h"
#include "messaging/model/TorchAvailableData.h"
#include "messaging/model/TorchData.h"
#include "messaging/model/VideoPlaybackData.h"
#include "messaging/model/VpnData.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// The station's own device ID, also used as the `deviceId` of `callToMonitor` and in the `rtc`
// topic.
const QString kStation = QStringLiteral("station");
// Every seed's sender.
const QString kUnit = QStringLiteral("unit-1");

// Counts error records only; the receive path's debug lines would dominate the run otherwise.
class CountingSink : public LoggerService {
public:
    // The sink counts every record it receives; the error level set on the `Logger` limits these
    // to errors. The counter must outlive the sink.
    explicit CountingSink(int* errors)
        : m_errors(errors)
    { }
    void log(const LogEntity&) override { ++*m_errors; }

private:
    int* m_errors;
};

// `data` is left out when null, so seeds without a record have no `data` key, which the choice of
// `readSeeds` depends on. `ordered_json` writes the keys in this insertion order.
Json envelope(const char* type, const char* subtype, const Json& data = Json())
{
    Json map = Json::object();
    if (!data.is_null())
        map["data"] = data;
    map["sender"] = kUnit.toStdString();
    map["timestamp"] = 1700000000000;
    map["type"] = type;
    map["subtype"] = subtype;
    return map;
}

// One valid publication of every subtype of every type, with the record its subtype carries.
const QList<Json>& seeds()
{
    // The test reaches the battery report as index 6 and the ping as index 37, so inserting
    // entries before them shifts those lookups.
    static const QList<Json> list = [] {
        const Json discovery = Json::parse(R"({"version":"1","platform":"ios","role":"slave","subjectIds":["A"],)"
                                           R"("deviceName":"Crib","appState":"foreground","isPlaybackActive":false,)"
                                           R"("permissionStatus":0,"coreVersion":"0.1"})");
        const Json notifications = Json::parse(
            R"({"batteryCharging":true,"batteryLowLevel":false,"childDisconnect":true,"childAwake":false})");
        const Json motionSettings = Json::parse(R"({"enable":true,"isSavingVideoEnabled":false,)"
                                                R"("isMotionSirenEnabled":true,"motionDetectionIntensity":"HIGH"})");
        const Json saveMode = Json::parse(
            R"({"isPowerSaveModeEnabled":true,"isLowDataModeEnabled":false,"isLowResolutionEnabled":true})");
        return QList<Json> {
            envelope("status", "state", { { "activity", "active" } }),
            envelope("status", "audioLevel", { { "audioLevel", -40 } }),
            envelope("status", "audioThreshold", { { "audioThreshold", 35 } }),
            envelope("status", "torch", { { "value", 70 } }),
            envelope("status", "torchAvailable", { { "available", true } }),
            envelope("status", "currentCameraId", { { "id", "1" } }),
            envelope("status", "battery", { { "level", 50 }, { "state", "charging" } }),
            envelope("status", "notificationsSettings", notifications),
            envelope("status", "motionDetectionSettings", motionSettings),
            envelope("status", "audioAnalysisSettings", { { "enable", false } }),
            envelope("status", "connectivity", { { "type", "3g" } }),
            envelope("status", "vpn", { { "vpn", "wg0" } }),
            envelope("status", "motion", { { "state", "inMotion" } }),
            envelope("status", "audioAnalysis",
                { { "sound", "crying" }, { "timestamp", 1700000000000.0 }, { "confidence", 0.9 } }),
            envelope("status", "speak", { { "isActive", true }, { "deviceId", "station-2" } }),
            envelope("status", "videoPlayback", { { "isActive", false }, { "deviceId", "station-2" } }),
            envelope("status", "lullaby", { { "volume", 0.5 }, { "lullabyUuid", "l1" }, { "state", "playing" } }),
            envelope("status", "cameraServer", { { "isOn", true }, { "url", "rtsp://unit/1" } }),
            envelope("status", "saveMode", saveMode),
            envelope("status", "playback"),
            envelope("control", "audio", { { "enable", true } }),
            envelope("control", "video", { { "enable", true } }),
            envelope("control", "speakVideo", { { "enable", false } }),
            envelope("control", "videoPlayback"),
            envelope("control", "torch", { { "value", 20 } }),
            envelope("control", "playLullaby"),
            envelope("control", "audioThreshold", { { "audioThreshold", 40 } }),
            envelope("control", "audioLevel"),
            envelope("control", "nextCamera", { { "deviceCameraOrientation", "back" } }),
            envelope("control", "callToMonitor", { { "subjectId", "A" }, { "deviceId", kStation.toStdString() } }),
            envelope("control", "notificationsSettings", notifications),
            envelope("control", "motionDetectionSettings", motionSettings),
            envelope("control", "audioAnalysisSettings", { { "enable", true } }),
            envelope("control", "takeSnapshot", { { "subjectId", "A" } }),
            envelope("control", "cameraServer"),
            envelope("control", "saveMode", saveMode),
            envelope("control", "playback"),
            envelope("info", "ping", discovery),
            envelope("info", "pong", discovery),
            envelope("info", "bye", discovery),
            envelope("info", "deviceDeleted"),
            envelope("info", "monitoringAccepted"),
            envelope("info", "monitoringRejected", "unimplemented"),
            envelope("info", "deviceUpdated"),
            envelope("info", "snapshot"),
            envelope("rtc", "sdp", { { "type", "OFFER" }, { "description", "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n" } }),
            envelope("rtc", "addIce",
                Json::array({ { { "sdp", "candidate:1 1 UDP 2122252543 192.168.1.2 40000 typ host" },
                    { "sdpMLineIndex", 0 }, { "sdpMid", "0" } } })),
            envelope("rtc", "removeIce"),
            envelope("rtc", "bye"),
            envelope(
                "pairing", "request", { { "deviceName", "Phone" }, { "version", "1.3" }, { "platform", "android" } }),
            envelope("pairing", "response",
                { { "deviceName", "Phone" }, { "version", "1.3" }, { "platform", "android" }, { "accepted", true } }),
            envelope("pairing", "responseack"),
        };
    }();
    return list;
}

// The topic on which a publication of this kind reaches this station (subject "A", group "g").
QString topicFor(const Json& seed)
{
    // Topics are taken from the unmutated seed, so a mutated `type` or `subtype` reaches the
    // receive path on a topic it does not match.
    const std::string type = seed["type"];
    const QString subtype = QString::fromStdString(seed["subtype"].get<std::string>());
    // Example: the battery seed goes to `wimsy3/g/A/status/battery`.
    if (type == "status")
        return QStringLiteral("wimsy3/g/A/status/") + subtype;
    if (type == "info")
        return QStringLiteral("wimsy3/g/deviceDiscovery");
    if (type == "rtc")
        return QStringLiteral("wimsy3/g/rtc/") + kStation;
    if (type == "pairing")
        return QStringLiteral("wimsy3/g/pairing");
    // The station hears only these two control topics; other commands there are a unit's mistake.
    return subtype == QLatin1String("takeSnapshot") ? QStringLiteral("wimsy3/g/control/takeSnapshot")
                                                    : QStringLiteral("wimsy3/g/control/callToMonitor");
}

// Reads a record; one that reads must read the same from its own writing.
template <typename T> void readRecord(const Json& map)
{
    // No try here: a decoding exception propagates to the reader, which counts it as a refusal
    // that reached the decoders.
    const T record = T::fromMap(map);
    if (!(T::fromMap(Json::parse(record.toMap().dump())) == record))
        qFatal("%s does not survive its own writing: %s", typeid(T).name(), map.dump().c_str());
    (void)record.toString();
}

// A status message that is not an object reaches its decoder as null.
void readStatus(const StatusMessage& message)
{
    // As the subject session reads it: the object, or nothing at all.
    const Json data = message.json().value_or(Json());
    switch (message.subtype) {
    case StatusMessageSubtype::state:
        return readRecord<SubjectActivityData>(data);
    case StatusMessageSubtype::audioLevel:
        return readRecord<AudioLevelData>(data);
    case StatusMessageSubtype::audioThreshold:
        return readRecord<AudioTresholdData>(data);
    case StatusMessageSubtype::torch:
        return readRecord<TorchData>(data);
    case StatusMessageSubtype::torchAvailable:
        return readRecord<TorchAvailableData>(data);
    case StatusMessageSubtype::currentCameraId:
        return readRecord<CurrentCameraIdData>(data);
    case StatusMessageSubtype::battery:
        readRecord<BatteryData>(data);
        (void)BatteryData::fromMap(data).normalizedState();
        return;
    case StatusMessageSubtype::notificationsSettings:
        return readRecord<NotificationsSettingsData>(data);
    case StatusMessageSubtype::motionDetectionSettings:
        return readRecord<MotionDetectionSettingsData>(data);
    case StatusMessageSubtype::audioAnalysisSettings:
        return readRecord<AudioAnalysisSettingsData>(data);
    case StatusMessageSubtype::connectivity:
        return readRecord<ConnectivityData>(data);
    case StatusMessageSubtype::vpn:
        return readRecord<VpnData>(data);
    case StatusMessageSubtype::motion:
        return readRecord<MotionData>(data);
    case StatusMessageSubtype::audioAnalysis:
        return readRecord<AudioAnalysisData>(data);
    case StatusMessageSubtype::speak:
        return readRecord<SpeakData>(data);
    case StatusMessageSubtype::videoPlayback:
        return readRecord<VideoPlaybackData>(data);
    case StatusMessageSubtype::lullaby:
        return readRecord<LullabyData>(data);
    case StatusMessageSubtype::cameraServer:
        return readRecord<CameraServerData>(data);
    case StatusMessageSubtype::saveMode:
        return readRecord<SaveModeData>(data);
    case StatusMessageSubtype::playback:
        // Playback status carries no record.
        return;
    }
}

// Runs the record decoder the station's components run for this message, as they call it (the
// subject session for status, discovery for info and control, the peer connection for rtc, pairing
// for pairing); throws when the payload is unreadable. False when the station reads no record of it.
bool readPayload(const BaseMessage& message)
{
    // Returns true when a record decoder ran on the payload.
    if (const auto* status = dynamic_cast<const StatusMessage*>(&message)) {
        readStatus(*status);
        return status->subtype != StatusMessageSubtype::playback;
    }
    if (const auto* info = dynamic_cast<const InfoMessage*>(&message)) {
        if (info->subtype == InfoMessageSubtype::monitoringRejected && message.data && message.data->is_string()) {
            // The text goes through `requireWireName` for `MonitoringRejectionReason`; the seed
            // sends `unimplemented`.
            requireWireName<MonitoringRejectionReason>(QString::fromStdString(message.data->get<std::string>()));
            return true;
        }
        if (const auto data = info->getPingPongData()) {
            // This round trip compares through `toMap` directly, without writing JSON text.
            if (!(DiscoveryDeviceData::fromMap(data->toMap()) == *data))
                qFatal("DiscoveryDeviceData does not survive its own writing");
            return true;
        }
        return false;
    }
    if (const auto* control = dynamic_cast<const ControlMessage*>(&message)) {
        if (control->subtype != ControlMessageSubtype::callToMonitor || !message.data)
            return false;
        // When `json()` gives no object, the raw data itself goes to the decoder, so a string or
        // number reaches it.
        readRecord<CallToMonitorData>(message.json().value_or(*message.data));
        return true;
    }
    if (const auto* rtc = dynamic_cast<const RtcMessage*>(&message)) {
        if (rtc->subtype == RtcMessageSubtype::sdp) {
            // Only an object payload is decoded, and the return then says whether one was.
            const auto object = message.json();
            if (object)
                readRecord<SessionDescriptionMessage>(*object);
            return bool(object);
        }
        if (rtc->subtype != RtcMessageSubtype::addIce || !message.data)
            return false;
        // The candidate list may come as an array or as JSON text of one; unreadable text throws
        // from `parse` and counts as refused.
        Json list = *message.data;
        if (list.is_string())
            list = Json::parse(list.get<std::string>());
        if (!list.is_array())
            return false;
        // Each decoded candidate is checked through its own `toMap`.
        for (const IceCandidate& candidate : IceCandidate::listFromMap(list))
            readRecord<IceCandidate>(candidate.toMap());
        return true;
    }
    if (const auto* pairing = dynamic_cast<const PairingMessage*>(&message)) {
        const Json data = message.json().value_or(Json());
        if (pairing->subtype == PairingMessageSubtype::request)
            readRecord<PairingRequest>(data);
        else if (pairing->subtype == PairingMessageSubtype::response)
            readRecord<PairingResponse>(data);
        // `responseack` carries no record.
        return pairing->subtype != PairingMessageSubtype::responseack;
    }
    return false;
}

QString percent(int part, int whole)
{
    // Example: 3 of 8 gives `37.5%`; a zero whole gives `0.0%` rather than dividing by zero.
    return QString::number(whole ? 100.0 * part / whole : 0.0, 'f', 1) + QLatin1Char('%');
}

} // namespace

// Mutated publications of every kind the station hears, on the topics it hears them on, fed to the
// receive path of a connection without a broker. The station's own components take them as in the
// program: the subject session of subject "A" applies every status, discovery keeps its device list
// and refuses calls to monitor; a reader decodes every payload as the peer connection and pairing do.
class ReceivePathFuzzTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mutatedEnvelopesNeverCrashTheReceivePath()
    {
        // Clears any registration left from earlier tests before this one registers its logger.
        ServiceRegistry::instance().reset();
        int errors = 0;
        std::vector<std::unique_ptr<LoggerService>> sinks;
        sinks.push_back(std::make_unique<CountingSink>(&errors));
        ServiceRegistry::instance().registerSingletonSafe(
            std::make_shared<Logger>(LoggerConfiguration { LogLevel::error, Excludes {} }, std::move(sinks)));

        auto provider = std::make_shared<MqttProviderImpl>();
        MqttSettings session;
        session.deviceId = kStation;
        session.groupId = QStringLiteral("g");
        session.subjectId = QStringLiteral("A");
        session.role = DeviceRole::master;
        // Discovery gets the same identity without subject and role.
        MqttSettings discoverySettings = session;
        discoverySettings.subjectId.reset();
        discoverySettings.role.reset();

        // The components, each with its own Messenger on the one connection.
        QTemporaryDir dir;
        // Preferences and secrets live in the temporary directory, which is removed when the test
        // returns.
        auto preferences = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))));
        DeviceDiscovererImpl discoverer([provider] { return provider; });
        discoverer.setSettings(discoverySettings);
        MasterSubject subject(
            preferences, [provider](const MqttSettings& settings) { return Messenger::make(settings, provider); });
        // Discovery names no unit for the subject, so the session applies every status but never
        // binds: binding starts the media engine, which is not what this test is about.
        subject.deviceIdForSubject = [](const QString&) { return std::optional<QString>(); };
        // `deviceIdForSubject` is already replaced when the settings arrive.
        subject.setSettings(session);
        subject.setCameras({ Camera { QStringLiteral("0"), QStringLiteral("front"), QStringLiteral("on") },
            Camera { QStringLiteral("1"), QStringLiteral("back"), QStringLiteral("off") } });

        // The reader: counts what is routed and decodes each payload once, whichever Messenger hands
        // it over first.
        auto subjectMessenger = Messenger::make(session, provider);
        // Both reader Messengers subscribe to `info` and `control`, so one publication on those
        // topics can be handed over twice.
        auto discoveryMessenger = Messenger::make(discoverySettings, provider);
        // `deliveries` counts every handover, duplicates included; `routedNow` and `decodedNow`
        // are reset before each publication.
        int deliveries = 0;
        bool routedNow = false;
        bool decodedNow = false;
        int reachedDecoders = 0;
        int readable = 0;
        int statusRouted = 0;
        QObject reader;
        const auto read = [&](const std::shared_ptr<const BaseMessage>& message) {
            ++deliveries;
            routedNow = true;
            // Decodes once per publication, whichever Messenger hands it over first.
            if (decodedNow)
                return;
            decodedNow = true;
            // Adds the comparison result as 0 or 1.
            statusRouted += message->type() == CoreMessageType::status;
            // A payload counts as reaching the decoders if a decoder ran and read it, or threw. A
            // `false` return from `readPayload` counts as neither.
            try {
                if (readPayload(*message)) {
                    ++reachedDecoders;
                    ++readable;
                }
            } catch (const std::exception&) {
                ++reachedDecoders;
            }
        };
        for (const auto type :
            { CoreMessageType::rtc, CoreMessageType::status, CoreMessageType::control, CoreMessageType::info })
            subjectMessenger->subscribe(type, &reader, read);
        for (const auto type : { CoreMessageType::info, CoreMessageType::control, CoreMessageType::pairing })
            discoveryMessenger->subscribe(type, &reader, read);

        // The connection comes up without a broker: the components subscribe through their own
        // Messengers as on a real connection, and whatever they answer goes nowhere.
        Q_EMIT provider->connectionStateChanged(BrokerConnectionState::connected);

        // The path works before the run: a valid battery report reaches the session.
        provider->deliver(topicFor(seeds()[6]), MqttPayloadCodec::encode(QString::fromStdString(seeds()[6].dump())));
        // Sanity check before the run: a valid battery report with level 50 reaches the session.
        QCOMPARE(subject.batteryState().level, 50);

        const quint32 seed = qEnvironmentVariableIsSet("WIMSY_FUZZ_SEED")
            ? quint32(qEnvironmentVariableIntValue("WIMSY_FUZZ_SEED"))
            : 20261215u;
        // Defaults to 50000 runs when `WIMSY_FUZZ_RUNS` is unset.
        const int runs
            = qEnvironmentVariableIsSet("WIMSY_FUZZ_RUNS") ? qEnvironmentVariableIntValue("WIMSY_FUZZ_RUNS") : 50000;
        QRandomGenerator random(seed);
        // The mutator draws from the same generator as the pool and seed choice below.
        EnvelopeMutator mutator(random, seeds());
        // Mostly kinds whose payload the station reads; the others only need a name it knows.
        QList<Json> readSeeds;
        for (const Json& candidate : seeds()) {
            // Keeps seeds with a record, excluding the control subtypes other than
            // `callToMonitor`, for which `readPayload` returns false.
            if (candidate.contains("data")
                && (candidate["type"] != "control" || candidate["subtype"] == "callToMonitor"))
                readSeeds.append(candidate);
        }
        int routed = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < runs; ++i) {
            // 80 in 100 publications come from seeds whose payload is decoded.
            const QList<Json>& pool = random.bounded(100) < 80 ? readSeeds : seeds();
            const Json& original = pool[random.bounded(int(pool.size()))];
            const QByteArray payload = mutator.mutate(original);
            routedNow = false;
            decodedNow = false;
            provider->deliver(topicFor(original), payload);
            // Counted once per publication, even when both Messengers delivered it.
            routed += routedNow;
        }
        // The summary reports the runs, the generator seed, byte-level mutations, elapsed time,
        // shares routed, decoded and read, status reports that reached the session, and error
        // lines.
        qInfo("%d mutated publications (seed %u, %d of them byte-level) in %lld ms: %d routed to subscribers (%s), "
              "%d reached the typed decoders (%s), %d of them readable; %d status reports reached the subject "
              "session (%s); %d error lines",
            runs, seed, mutator.byteMutations(), clock.elapsed(), routed, qPrintable(percent(routed, runs)),
            reachedDecoders, qPrintable(percent(reachedDecoders, runs)), readable, statusRouted,
            qPrintable(percent(statusRouted, runs)), errors);
        // Most mutations must stay routable, or the run tests the parser and little else.
        QVERIFY2(routed * 2 > runs, qPrintable(percent(routed, runs)));
        // More than half the publications must reach a decoder as well.
        QVERIFY(reachedDecoders * 2 > runs);
        // Some of what reached the decoders was refused, some was read.
        QVERIFY(readable > 0 && readable < reachedDecoders);
        // The mutations must have made the station log at least one error.
        QVERIFY(errors > 0);

        // The receive path and the components are still sound afterwards.
        const int before = deliveries;
        // A valid `bye` on the discovery topic must reach both reader Messengers, hence two more
        // deliveries.
        provider->deliver(QStringLiteral("wimsy3/g/deviceDiscovery"),
            MqttPayloadCodec::encode(QString::fromStdString(envelope("info", "bye").dump())));
        QCOMPARE(deliveries, before + 2);
        Json battery = seeds()[6];
        // A fresh level, so the comparison shows this report, not an older one, was applied.
        battery["data"]["level"] = 42;
        provider->deliver(topicFor(battery), MqttPayloadCodec::encode(QString::fromStdString(battery.dump())));
        QCOMPARE(subject.batteryState().level, 42);
        Json ping = seeds()[37];
        // A ping from a new sender must add that unit to the discoverer's list.
        ping["sender"] = "unit-9";
        provider->deliver(topicFor(ping), MqttPayloadCodec::encode(QString::fromStdString(ping.dump())));
        QVERIFY(discoverer.getDevice(QStringLiteral("unit-9")));
        // `deviceIdForSubject` never names a unit, so the session must still have no slave device.
        QVERIFY(!subject.slaveDeviceId());
        // The subject is disposed while the registry and its logger are still in place, before the
        // registry is cleared.
        subject.dispose();
        ServiceRegistry::instance().reset();
    }
};

// Builds a `main` without a GUI application; the `.moc` include is needed because the `Q_OBJECT`
// class is declared in this `.cpp`.
QTEST_GUILESS_MAIN(ReceivePathFuzzTest)
#include "ReceivePathFuzzTest.moc"
