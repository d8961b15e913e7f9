/*
 * Checks each payload record type against literal JSON: reading and writing back, the inputs that
 * must be rejected, the fallbacks for texts outside a known list, and the wire names of every
 * enumeration in declaration order. Records are reached by name through a table of roundTrip
 * instances, so a data row names its record as text and one test body serves all of them. The last
 * tests cover helpers beyond plain records: motion settings defaults, ICE candidate lists, name
 * lookup without regard to case, and which info subtypes carry device data.
 */
#include "messaging/CoreMessageType.h"
#include "messaging/InfoMessage.h"
#include "messaging/model/AppState.h"
#include "messaging/model/AudioAnalysisData.h"
#include "messaging/model/AudioAnalysisSettingsData.h"
#include "messaging/model/AudioLevelData.h"
#include "messaging/model/AudioTresholdData.h"
#include "messaging/model/BatteryData.h"
#include "messaging/model/CallToMonitorData.h"
#include "messaging/model/CameraServerData.h"
#include "messaging/model/ConnectivityData.h"
#include "messaging/model/ControlMessageSubtype.h"
#include "messaging/model/CurrentCameraIdData.h"
#include "messaging/model/DeviceRole.h"
#include "messaging/model/DiscoveryDeviceData.h"
#include "messaging/model/EnableData.h"
#include "messaging/model/IceCandidate.h"
#include "messaging/model/InfoMessageSubtype.h"
#include "messaging/model/LullabyData.h"
#include "messaging/model/MonitoringRejectionReason.h"
#include "messaging/model/MotionData.h"
#include "messaging/model/MotionDetectionSettingsData.h"
#include "messaging/model/NotificationsSettingsData.h"
#include "messaging/model/PairingMessageSubtype.h"
#include "messaging/model/PairingRequest.h"
#include "messaging/model/PairingResponse.h"
#include "messaging/model/RtcMessageSubtype.h"
#include "messaging/model/SaveModeData.h"
#include "messaging/model/SessionDescriptionMessage.h"
#include "messaging/model/SnapshotData.h"
#include "messaging/model/SpeakData.h"
#include "messaging/model/StatusMessageSubtype.h"
#include "messaging/model/SubjectActivityData.h"
#include "messaging/model/SwapCameraControlData.h"
#include "messaging/model/TorchAvailableData.h"
#include "messaging/model/TorchData.h"
#include "messaging/model/VideoPlaybackData.h"
#include "messaging/model/VpnData.h"

#include <QtTest>

#include <functional>
#include <map>

namespace {

// Reads the text, writes the record back, and reads the written text again. The second read must
// equal the first by the record's operator==; otherwise the marker <not stable> is returned, which
// no expected text matches. Exceptions from fromJson pass straight through, and unreadableRecords
// relies on that.
template <typename Record>
QString roundTrip(const QString& text)
{
    const Record first = Record::fromJson(text);
    const QString written = first.toJson();
    // Reading what was written gives the same record again.
    if (!(Record::fromJson(written) == first))
        return QStringLiteral("<not stable>");
    return written;
}

// Built once, on first call, as a function-local static and shared by every test. Each entry maps
// a record's class name to its roundTrip instance, so a record left out here cannot be named by a
// row.
const std::map<QString, std::function<QString(const QString&)>>& readers()
{
    static const std::map<QString, std::function<QString(const QString&)>> table{
        {"SubjectActivityData", roundTrip<SubjectActivityData>},
        {"AudioLevelData", roundTrip<AudioLevelData>},
        {"AudioTresholdData", roundTrip<AudioTresholdData>},
        {"TorchData", roundTrip<TorchData>},
        {"TorchAvailableData", roundTrip<TorchAvailableData>},
        {"CurrentCameraIdData", roundTrip<CurrentCameraIdData>},
        {"BatteryData", roundTrip<BatteryData>},
        {"NotificationsSettingsData", roundTrip<NotificationsSettingsData>},
        {"MotionDetectionSettingsData", roundTrip<MotionDetectionSettingsData>},
        {"AudioAnalysisSettingsData", roundTrip<AudioAnalysisSettingsData>},
        {"ConnectivityData", roundTrip<ConnectivityData>},
        {"VpnData", roundTrip<VpnData>},
        {"MotionData", roundTrip<MotionData>},
        {"AudioAnalysisData", roundTrip<AudioAnalysisData>},
        {"SpeakData", roundTrip<SpeakData>},
        {"VideoPlaybackData", roundTrip<VideoPlaybackData>},
        {"LullabyData", roundTrip<LullabyData>},
        {"CameraServerData", roundTrip<CameraServerData>},
        {"SaveModeData", roundTrip<SaveModeData>},
        {"EnableData", roundTrip<EnableData>},
        {"SwapCameraControlData", roundTrip<SwapCameraControlData>},
        {"CallToMonitorData", roundTrip<CallToMonitorData>},
        {"SnapshotData", roundTrip<SnapshotData>},
        {"DiscoveryDeviceData", roundTrip<DiscoveryDeviceData>},
        {"SessionDescriptionMessage", roundTrip<SessionDescriptionMessage>},
        {"IceCandidate", roundTrip<IceCandidate>},
        {"PairingRequest", roundTrip<PairingRequest>},
        {"PairingResponse", roundTrip<PairingResponse>},
    };
    return table;
}

// Returns the wire names of E in the order WireNames lists them, which the enumerationsInOrder
// rows fix.
template <typename E>
QStringList allNames()
{
    QStringList names;
    for (const char* name : WireNames<E>::names)
        names.append(QString::fromLatin1(name));
    return names;
}

// Splits on single spaces only, so the expected lists must keep exactly one space between names.
QStringList split(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '));
}

} // namespace

class PayloadCatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsRoundTripWithKeysInOrder_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        // Record names are read as Latin-1 and JSON texts as UTF-8, so the row with Ř and ž
        // reaches the record as those characters.
        auto row = [](const char* name, const char* record, const char* input, const char* written) {
            QTest::newRow(name) << QString::fromLatin1(record) << QString::fromUtf8(input) << QString::fromUtf8(written);
        };
        row("activity", "SubjectActivityData", "{\"activity\":\"active\"}", "{\"activity\":\"active\"}");
        // A key the record does not know, x here, is ignored and not written back.
        row("audio level, unknown key ignored", "AudioLevelData", "{\"x\":1,\"audioLevel\":42}", "{\"audioLevel\":42}");
        row("threshold", "AudioTresholdData", "{\"audioThreshold\":-30}", "{\"audioThreshold\":-30}");
        row("torch", "TorchData", "{\"value\":100}", "{\"value\":100}");
        row("torch available", "TorchAvailableData", "{\"available\":true}", "{\"available\":true}");
        row("camera id", "CurrentCameraIdData", "{\"id\":\"cam-1\"}", "{\"id\":\"cam-1\"}");
        // Written keys follow the record's fixed order, level before state, whatever order they
        // came in.
        row("battery, keys in any order", "BatteryData", "{\"state\":\"full\",\"level\":80}",
            "{\"level\":80,\"state\":\"full\"}");
        row("notifications", "NotificationsSettingsData",
            "{\"childAwake\":false,\"childDisconnect\":true,\"batteryLowLevel\":false,\"batteryCharging\":true}",
            "{\"batteryCharging\":true,\"batteryLowLevel\":false,\"childDisconnect\":true,\"childAwake\":false}");
        row("motion settings, all keys", "MotionDetectionSettingsData",
            "{\"motionDetectionIntensity\":\"high\",\"isMotionSirenEnabled\":true,\"isSavingVideoEnabled\":false,\"enable\":true}",
            "{\"enable\":true,\"isSavingVideoEnabled\":false,\"isMotionSirenEnabled\":true,\"motionDetectionIntensity\":\"high\"}");
        row("motion settings, only enable", "MotionDetectionSettingsData", "{\"enable\":false}", "{\"enable\":false}");
        // Intensity is read without regard to case and written in lower case, so LOW becomes low.
        row("motion settings, intensity in capitals", "MotionDetectionSettingsData",
            "{\"enable\":true,\"motionDetectionIntensity\":\"LOW\"}", "{\"enable\":true,\"motionDetectionIntensity\":\"low\"}");
        row("audio analysis settings", "AudioAnalysisSettingsData", "{\"enable\":true}", "{\"enable\":true}");
        row("connectivity", "ConnectivityData", "{\"type\":\"wifi\"}", "{\"type\":\"wifi\"}");
        row("vpn", "VpnData", "{\"vpn\":\"on\"}", "{\"vpn\":\"on\"}");
        row("vpn absent is the empty object", "VpnData", "{}", "{}");
        // An absent optional key and one holding null both read as absent and are not written, so
        // both give the empty object.
        row("vpn null is absent", "VpnData", "{\"vpn\":null}", "{}");
        row("motion with start", "MotionData", "{\"motionStart\":1.5,\"state\":\"inMotion\"}",
            "{\"state\":\"inMotion\",\"motionStart\":1.5}");
        row("motion without start", "MotionData", "{\"state\":\"detectionOn\"}", "{\"state\":\"detectionOn\"}");
        // A whole-number timestamp is read as a floating value and written as 12.0; the keys come
        // out in the record's order: sound, timestamp, confidence.
        row("sound analysis", "AudioAnalysisData", "{\"confidence\":0.75,\"timestamp\":12,\"sound\":\"cry\"}",
            "{\"sound\":\"cry\",\"timestamp\":12.0,\"confidence\":0.75}");
        row("speak", "SpeakData", "{\"deviceId\":\"d2\",\"isActive\":true}", "{\"isActive\":true,\"deviceId\":\"d2\"}");
        row("speak without device", "SpeakData", "{\"isActive\":false}", "{\"isActive\":false}");
        row("video playback", "VideoPlaybackData", "{\"isActive\":true,\"deviceId\":\"d3\"}",
            "{\"isActive\":true,\"deviceId\":\"d3\"}");
        row("lullaby", "LullabyData", "{\"state\":\"playing\",\"lullabyUuid\":\"l1\",\"volume\":0.5}",
            "{\"volume\":0.5,\"lullabyUuid\":\"l1\",\"state\":\"playing\"}");
        row("lullaby, whole volume read as a number", "LullabyData", "{\"volume\":1}", "{\"volume\":1.0}");
        row("camera server", "CameraServerData", "{\"url\":\"http://u\",\"isOn\":true}", "{\"isOn\":true,\"url\":\"http://u\"}");
        row("save mode", "SaveModeData",
            "{\"isLowResolutionEnabled\":true,\"isLowDataModeEnabled\":false,\"isPowerSaveModeEnabled\":true}",
            "{\"isPowerSaveModeEnabled\":true,\"isLowDataModeEnabled\":false,\"isLowResolutionEnabled\":true}");
        row("save mode without resolution", "SaveModeData", "{\"isPowerSaveModeEnabled\":false,\"isLowDataModeEnabled\":true}",
            "{\"isPowerSaveModeEnabled\":false,\"isLowDataModeEnabled\":true}");
        row("enable", "EnableData", "{\"enable\":true}", "{\"enable\":true}");
        row("camera switch", "SwapCameraControlData", "{\"deviceCameraOrientation\":\"back\"}",
            "{\"deviceCameraOrientation\":\"back\"}");
        row("call to monitor", "CallToMonitorData", "{\"deviceId\":\"d9\",\"subjectId\":\"s1\"}",
            "{\"subjectId\":\"s1\",\"deviceId\":\"d9\"}");
        row("snapshot", "SnapshotData", "{\"subjectId\":\"s1\"}", "{\"subjectId\":\"s1\"}");
        row("discovery, all keys", "DiscoveryDeviceData",
            "{\"coreVersion\":\"0.1\",\"permissionStatus\":0,\"isPlaybackActive\":false,\"appState\":\"foreground\",\"deviceName\":\"Mac\",\"subjectIds\":[],\"role\":\"undefined\",\"platform\":\"macos\",\"version\":\"1.0.0\"}",
            "{\"version\":\"1.0.0\",\"platform\":\"macos\",\"role\":\"undefined\",\"subjectIds\":[],\"deviceName\":\"Mac\",\"appState\":\"foreground\",\"isPlaybackActive\":false,\"permissionStatus\":0,\"coreVersion\":\"0.1\"}");
        // Role and app state are lowered, SLAVE to slave and Background to background, while
        // version and the other texts stay as given.
        row("discovery, role and state in capitals", "DiscoveryDeviceData",
            "{\"version\":\"2\",\"platform\":\"ios\",\"role\":\"SLAVE\",\"subjectIds\":[\"s1\",\"s2\"],\"deviceName\":\"Crib\",\"appState\":\"Background\"}",
            "{\"version\":\"2\",\"platform\":\"ios\",\"role\":\"slave\",\"subjectIds\":[\"s1\",\"s2\"],\"deviceName\":\"Crib\",\"appState\":\"background\"}");
        // The SDP type keeps its capitals, unlike role and intensity names, and the escaped line
        // break survives the round trip.
        row("sdp", "SessionDescriptionMessage", "{\"description\":\"v=0\\r\\n\",\"type\":\"OFFER\"}",
            "{\"type\":\"OFFER\",\"description\":\"v=0\\r\\n\"}");
        row("sdp without description", "SessionDescriptionMessage", "{\"type\":\"ANSWER\"}", "{\"type\":\"ANSWER\"}");
        row("ice candidate", "IceCandidate", "{\"serverUrl\":\"stun:x\",\"sdpMid\":\"0\",\"sdpMLineIndex\":0,\"sdp\":\"candidate:1\"}",
            "{\"sdp\":\"candidate:1\",\"sdpMLineIndex\":0,\"sdpMid\":\"0\",\"serverUrl\":\"stun:x\"}");
        // An empty sdp and a line index of -1 are accepted as they are.
        row("ice candidate, no media line", "IceCandidate", "{\"sdp\":\"\",\"sdpMLineIndex\":-1}",
            "{\"sdp\":\"\",\"sdpMLineIndex\":-1}");
        row("pairing request", "PairingRequest", "{\"platform\":\"macos\",\"version\":\"1.3\",\"deviceName\":\"Mac\"}",
            "{\"deviceName\":\"Mac\",\"version\":\"1.3\",\"platform\":\"macos\"}");
        row("pairing response", "PairingResponse",
            "{\"accepted\":true,\"platform\":\"ios\",\"version\":\"1.3\",\"deviceName\":\"Phone\"}",
            "{\"deviceName\":\"Phone\",\"version\":\"1.3\",\"platform\":\"ios\",\"accepted\":true}");
        row("text above U+00FF", "CurrentCameraIdData", "{\"id\":\"Řž\"}", "{\"id\":\"Řž\"}");
    }
    void recordsRoundTripWithKeysInOrder()
    {
        QFETCH(QString, record);
        QFETCH(QString, input);
        QFETCH(QString, written);
        // Checked first so that an unknown record name fails with that name printed, not with an
        // out_of_range from at().
        QVERIFY2(readers().count(record), qPrintable(record));
        QCOMPARE(readers().at(record)(input), written);
    }

    // Every row must make the record's fromJson throw. Types are strict: a bool as text, a
    // fraction for a whole number, or an optional key of the wrong type is rejected, not converted
    // or skipped.
    void unreadableRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("input");
        auto row = [](const char* name, const char* record, const char* input) {
            QTest::newRow(name) << QString::fromLatin1(record) << QString::fromUtf8(input);
        };
        row("not JSON", "EnableData", "{enable:true");
        row("not an object", "EnableData", "[true]");
        row("required key missing", "BatteryData", "{\"level\":5}");
        // A required key holding null counts as missing, while for optional keys null is the same
        // as absent.
        row("required key null", "BatteryData", "{\"level\":5,\"state\":null}");
        row("bool given as text", "EnableData", "{\"enable\":\"true\"}");
        row("whole number with a fraction", "TorchData", "{\"value\":1.5}");
        row("number given as text", "LullabyData", "{\"volume\":\"loud\"}");
        row("optional key of the wrong type", "SpeakData", "{\"isActive\":true,\"deviceId\":7}");
        row("unknown motion intensity", "MotionDetectionSettingsData", "{\"enable\":true,\"motionDetectionIntensity\":\"max\"}");
        // camera is none of the DeviceRole names slave, master, undefined or any.
        row("role camera", "DiscoveryDeviceData",
            "{\"version\":\"1\",\"platform\":\"ios\",\"role\":\"camera\",\"subjectIds\":[],\"deviceName\":\"x\"}");
        row("unknown app state", "DiscoveryDeviceData",
            "{\"version\":\"1\",\"platform\":\"ios\",\"role\":\"slave\",\"subjectIds\":[],\"deviceName\":\"x\",\"appState\":\"asleep\"}");
        row("subject ids not a list", "DiscoveryDeviceData",
            "{\"version\":\"1\",\"platform\":\"ios\",\"role\":\"slave\",\"subjectIds\":\"s1\",\"deviceName\":\"x\"}");
        row("subject id not a text", "DiscoveryDeviceData",
            "{\"version\":\"1\",\"platform\":\"ios\",\"role\":\"slave\",\"subjectIds\":[1],\"deviceName\":\"x\"}");
        row("pairing response without accepted", "PairingResponse", "{\"deviceName\":\"a\",\"version\":\"1\",\"platform\":\"p\"}");
        row("candidate without index", "IceCandidate", "{\"sdp\":\"c\"}");
    }
    void unreadableRecords()
    {
        QFETCH(QString, record);
        QFETCH(QString, input);
        // at() is used directly, so a record name missing from readers() would throw
        // std::out_of_range and fail the row.
        QVERIFY_THROWS_EXCEPTION(UnreadablePayloadException, readers().at(record)(input));
    }

    void readingFallbacks_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Unlike the unreadable rows, a state, activity or type outside its list is not an error:
        // the normalized accessors fall back to a fixed value.
        QTest::newRow("battery charging in capitals") << "{\"level\":1,\"state\":\"CHARGING\"}" << "charging";
        QTest::newRow("battery state not listed") << "{\"level\":1,\"state\":\"exploding\"}" << "unknown";
        QTest::newRow("activity in mixed case") << "{\"activity\":\"InActive\"}" << "inactive";
        QTest::newRow("activity not listed") << "{\"activity\":\"dreaming\"}" << "unknown";
        QTest::newRow("motion exact") << "{\"state\":\"inMotion\"}" << "inMotion";
        // Motion states match only in their exact case; anything else, even INMOTION, falls back
        // to detectionOff.
        QTest::newRow("motion in other case is not a motion state") << "{\"state\":\"INMOTION\"}" << "detectionOff";
        QTest::newRow("connectivity 5g") << "{\"type\":\"5g\"}" << "5g";
        QTest::newRow("connectivity not listed") << "{\"type\":\"6G\"}" << "unknown";
    }
    void readingFallbacks()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString actual;
        // The record is picked from the input text, and the order of the checks matters. Battery
        // input also contains state, so level is tested first, and motion comes before
        // connectivity because only motion input contains state. For example, {"state":"inMotion"}
        // has neither level nor activity and goes to MotionData.
        if (input.contains(QLatin1String("level")))
            actual = BatteryData::fromJson(input).normalizedState();
        else if (input.contains(QLatin1String("activity")))
            actual = SubjectActivityData::fromJson(input).normalizedActivity();
        else if (input.contains(QLatin1String("state")))
            actual = MotionData::fromJson(input).normalizedState();
        else
            actual = ConnectivityData::fromJson(input).normalizedType();
        QCOMPARE(actual, expected);
    }

    void motionSettingsWithOnlyEnableReadAsDefaults()
    {
        // Only enable is present, so the optional settings fall back: saving video and siren off,
        // intensity medium.
        const auto settings = MotionDetectionSettingsData::fromJson(QStringLiteral("{\"enable\":true}"));
        QVERIFY(settings.enable);
        QCOMPARE(settings.savingVideoEnabled(), false);
        QCOMPARE(settings.motionSirenEnabled(), false);
        QCOMPARE(settings.intensityOrDefault(), QStringLiteral("medium"));
    }

    void addIceCarriesEveryCandidateOfTheList()
    {
        const auto list = nlohmann::ordered_json::parse(
            "[{\"sdp\":\"candidate:1\",\"sdpMLineIndex\":0,\"sdpMid\":\"0\"},{\"sdp\":\"candidate:2\",\"sdpMLineIndex\":1}]");
        // listFromMap reads a JSON list of candidate objects; the second has no sdpMid and gets an
        // empty optional.
        const auto candidates = IceCandidate::listFromMap(list);
        QCOMPARE(candidates.size(), 2);
        QCOMPARE(candidates[0].sdp, QStringLiteral("candidate:1"));
        QCOMPARE(candidates[1].sdpMLineIndex, 1);
        QVERIFY(!candidates[1].sdpMid);
        // Writing back keeps the key order sdp, sdpMLineIndex, sdpMid and leaves out serverUrl,
        // which has no value.
        QCOMPARE(IceCandidate::listToJson({candidates[0]}),
                 QStringLiteral("[{\"sdp\":\"candidate:1\",\"sdpMLineIndex\":0,\"sdpMid\":\"0\"}]"));
        // A single candidate object given in place of a list is rejected.
        QVERIFY_THROWS_EXCEPTION(UnreadablePayloadException, IceCandidate::listFromMap(list[0]));
    }

    void enumerationsInOrder_data()
    {
        QTest::addColumn<QStringList>("actual");
        QTest::addColumn<QStringList>("expected");
        // Names are compared in declaration order, so reordering an enumeration fails here.
        // MessengerRoutingTest builds its status topic list from the same WireNames order.
        QTest::newRow("CoreMessageType") << allNames<CoreMessageType>() << split("rtc status control info pairing");
        QTest::newRow("StatusMessageSubtype") << allNames<StatusMessageSubtype>()
            << split("state audioLevel audioThreshold torch torchAvailable currentCameraId battery notificationsSettings "
                     "motionDetectionSettings audioAnalysisSettings connectivity vpn motion audioAnalysis speak "
                     "videoPlayback lullaby cameraServer saveMode playback");
        QTest::newRow("ControlMessageSubtype") << allNames<ControlMessageSubtype>()
            << split("audio video speakVideo videoPlayback torch playLullaby audioThreshold audioLevel nextCamera "
                     "callToMonitor notificationsSettings motionDetectionSettings audioAnalysisSettings takeSnapshot "
                     "cameraServer saveMode playback");
        QTest::newRow("InfoMessageSubtype") << allNames<InfoMessageSubtype>()
            << split("ping pong bye deviceDeleted monitoringAccepted monitoringRejected deviceUpdated snapshot");
        QTest::newRow("RtcMessageSubtype") << allNames<RtcMessageSubtype>() << split("sdp addIce removeIce bye");
        QTest::newRow("PairingMessageSubtype") << allNames<PairingMessageSubtype>() << split("request response responseack");
        QTest::newRow("DeviceRole") << allNames<DeviceRole>() << split("slave master undefined any");
        QTest::newRow("AppState") << allNames<AppState>() << split("background foreground");
        QTest::newRow("MonitoringRejectionReason") << allNames<MonitoringRejectionReason>()
            << split("isMaster isSlave inBackground unimplemented");
    }
    void enumerationsInOrder()
    {
        QFETCH(QStringList, actual);
        QFETCH(QStringList, expected);
        QCOMPARE(actual, expected);
    }

    void namesAreReadWithoutRegardToCase()
    {
        // fromWireName matches without regard to case and gives an empty optional for an unknown
        // text; requireWireName throws UnreadablePayloadException instead.
        QVERIFY(fromWireName<MonitoringRejectionReason>(QStringLiteral("UNIMPLEMENTED"))
                == MonitoringRejectionReason::unimplemented);
        QVERIFY(fromWireName<StatusMessageSubtype>(QStringLiteral("audiolevel")) == StatusMessageSubtype::audioLevel);
        QVERIFY(!fromWireName<InfoMessageSubtype>(QStringLiteral("hello")));
        QVERIFY_THROWS_EXCEPTION(UnreadablePayloadException, requireWireName<MonitoringRejectionReason>(QStringLiteral("busy")));
    }

    void pingPongDataIsReadOnlyForPingPongAndBye_data()
    {
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("outcome"); // 0 nothing, 1 device data, 2 unreadable
        const char* device = "{\"version\":\"1\",\"platform\":\"ios\",\"role\":\"slave\",\"subjectIds\":[\"s1\"],\"deviceName\":\"Crib\"}";
        // device is one DiscoveryDeviceData object with role slave and the single subject s1, both
        // checked below.
        QTest::newRow("ping") << "ping" << device << 1;
        QTest::newRow("pong in capitals") << "PONG" << device << 1;
        // bye is read like ping and pong: with data it gives the device, and without data it is
        // unreadable.
        QTest::newRow("bye with data") << "bye" << device << 1;
        QTest::newRow("bye without data") << "bye" << QString() << 2;
        // Other subtypes give no device data even when data is present, as deviceUpdated shows.
        QTest::newRow("monitoringRejected") << "monitoringRejected" << "\"unimplemented\"" << 0;
        QTest::newRow("deviceUpdated") << "deviceUpdated" << device << 0;
    }
    void pingPongDataIsReadOnlyForPingPongAndBye()
    {
        QFETCH(QString, subtype);
        QFETCH(QString, data);
        QFETCH(int, outcome);
        const Message envelope{QStringLiteral("d1"), 5, QStringLiteral("info"), subtype};
        std::optional<nlohmann::ordered_json> value;
        // isEmpty also covers the null QString of the bye-without-data row, which then gets no
        // value at all.
        if (!data.isEmpty())
            value = nlohmann::ordered_json::parse(data.toStdString());
        // received builds the message without throwing, even for bye without data; the error
        // appears only when getPingPongData reads the data.
        const auto message = InfoMessage::received(envelope, value);
        if (outcome == 2) {
            QVERIFY_THROWS_EXCEPTION(UnreadablePayloadException, message->getPingPongData());
            return;
        }
        const auto device = message->getPingPongData();
        QCOMPARE(device.has_value(), outcome == 1);
        if (device) {
            QCOMPARE(device->role, DeviceRole::slave);
            QCOMPARE(device->subjectIds, QStringList{QStringLiteral("s1")});
        }
    }
};

// Qt test main without a GUI, plus the moc output for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(PayloadCatalogueTest)
#include "PayloadCatalogueTest.moc"
