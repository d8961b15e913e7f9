/*
 * Checks that the HTTP record decoders refuse malformed JSON only by throwing, and that every
 * record they accept survives its own encoding. Each run picks one of the seed bodies at random
 * and applies one to four random edits with `mutate`. It offers the raw bytes to the error-body
 * reader, then parses them as JSON and hands the tree to every entry of `decoders`. Inputs the
 * JSON parser refuses are skipped. Run count and generator seed come from environment variables,
 * so a failing run can be repeated exactly.
 */
#include "backend/http/ErrorResponse.h"
#include "backend/model/auth/ChangePasswordRequest.h"
#include "backend/model/auth/LoginRequest.h"
#include "backend/model/auth/RefreshTokenRequest.h"
#include "backend/model/auth/RegisterUserRequest.h"
#include "backend/model/auth/ResetPasswordRequest.h"
#include "backend/model/auth/SocialLoginRequest.h"
#include "backend/model/auth/Token.h"
#include "backend/model/device/DeviceResponse.h"
#include "backend/model/device/DevicesResponse.h"
#include "backend/model/device/PlatformResponseDto.h"
#include "backend/model/device/RegisterDeviceRequest.h"
#include "backend/model/device/UpdateDeviceRequest.h"
#include "backend/model/feedback/FeedbackRequest.h"
#include "backend/model/monitoring/Capabilities.h"
#include "backend/model/notifications/SubscribeGroupBroadcastRequest.h"
#include "backend/model/notifications/SubscribeNotificationsRequest.h"
#include "backend/model/notifications/UpdateFcmTokenRequest.h"
#include "backend/model/pairing/ConsumePairingCodeRequest.h"
#include "backend/model/pairing/GeneratePairingCodeRequest.h"
#include "backend/model/pairing/PairingCodeResponse.h"
#include "backend/model/subject/ApiSubject.h"
#include "backend/model/subject/Content.h"
#include "backend/model/subject/ContentListResponse.h"
#include "backend/model/subject/DeleteSubjectVideosRequest.h"
#include "backend/model/subject/SubjectRequest.h"
#include "backend/model/subject/SubjectVideoCount.h"
#include "backend/model/user/UserResponse.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using Json = nlohmann::ordered_json;

namespace {

// Decodes and, when that works, encodes again and decodes the encoding: a record that decodes must
// survive its own round trip. Decoding errors are the expected way to refuse an input.
template <typename T> void decode(const Json& map)
{
    // The try also covers `toMap`, `dump` and the second `fromMap`, so an exception anywhere in
    // the round trip counts as a refusal; only an unequal re-read aborts the process through
    // `qFatal`.
    try {
        const T record = T::fromMap(map);
        // Going through `dump` and `parse` checks that the encoding is JSON text that reads back,
        // and the comparison is on records, so key order or number spelling in the text may
        // differ.
        if (!(T::fromMap(Json::parse(record.toMap().dump())) == record))
            qFatal("%s does not survive its own encoding", typeid(T).name());
        (void)record.toString();
    } catch (const std::exception&) { }
}

// Every entry gets the same parsed tree, so one input exercises all record types at once, and a
// shape meant for one record reaches the others as a wrong shape.
const QList<std::function<void(const Json&)>> decoders {
    decode<Token>,
    decode<UserResponse>,
    decode<LoginRequest>,
    decode<RegisterUserRequest>,
    decode<SocialLoginRequest>,
    decode<ResetPasswordRequest>,
    decode<ChangePasswordRequest>,
    decode<RefreshTokenRequest>,
    decode<RegisterDeviceRequest>,
    decode<UpdateDeviceRequest>,
    decode<PlatformResponseDto>,
    decode<DeviceResponse>,
    decode<DevicesResponse>,
    decode<UpdateFcmTokenRequest>,
    decode<SubscribeNotificationsRequest>,
    decode<SubscribeGroupBroadcastRequest>,
    decode<FeedbackRequest>,
    decode<ApiSubject>,
    decode<SubjectRequest>,
    decode<Content>,
    decode<ContentListResponse>,
    decode<SubjectVideoCount>,
    decode<DeleteSubjectVideosRequest>,
    decode<GeneratePairingCodeRequest>,
    decode<ConsumePairingCodeRequest>,
    decode<PairingCodeResponse>,
    decode<Capabilities>,
    [](const Json& map) {
        // `capabilitiesObject` reads the `capabilities` field, which the third seed carries as
        // JSON text inside a string, so mutations inside that string reach a second parse here.
        try {
            const DeviceResponse device = DeviceResponse::fromMap(map);
            (void)device.capabilitiesObject();
        } catch (const std::exception&) { }
    },
};

// Several seeds mix the fields of many request records in one flat map, so one mutated body feeds
// keys to many decoders; the last has the fields of an error body.
const QList<QByteArray> seeds {
    R"({"accountState":"ACTIVE","signupChannel":"EMAIL","email":"p@x.cz","features":["f1"],"groupUUID":"g1","token":{"accessToken":"a","refreshToken":"r","tokenType":"Bearer","scope":"s"},"appUserUUID":"u1","newsletterAllowed":true,"verifiedEmail":false})",
    R"({"code":"12345","user":{"accountState":"A","email":"e","groupUUID":"g","token":{"accessToken":"a","refreshToken":"r","tokenType":"t"},"appUserUUID":"u","newsletterAllowed":false,"verifiedEmail":true}})",
    R"({"devices":[{"uuid":"d1","deviceType":"Phone","name":"Cam","platformResponseDTO":{"name":"android","apiKey":"k"},"capabilities":"{\"cameras\":[{\"id\":\"0\",\"orientation\":\"front\",\"torch\":\"on\"}],\"codecs\":[\"VP8\"],\"isMotionDetectionSupported\":true,\"isMotionRecordingSupported\":false,\"isMotionSirenSupported\":true,\"isPlaybackSupported\":false,\"isAudioAnalysisSupported\":true}"}]})",
    R"({"mqttServer":{"hostname":"m","port":1883,"sslPort":8883,"user":"u","password":"p"},"mqttServers":[],"stunServers":[{"hostname":"s","port":3478,"user":"u"}],"turnServers":[{"hostname":"t","port":3478,"user":"u","password":"p","wssPath":"/w","wssPort":443}]})",
    R"({"first":true,"last":false,"number":0,"numberOfElements":1,"s3ContentResponseDtoList":[{"objectUuid":"o","url":"u","contentType":"video/mp4","createdAt":"1","objectName":"n","subjectUuid":"s","uploadCompletedAt":"2"}],"size":20,"totalElements":1,"totalPages":1})",
    R"({"subjectResponseDto":{"uuid":"s","name":"n","avatarType":"DEFAULT_1"},"videoUuids":["v1"],"videoCount":1})",
    R"({"message":"Hi","category":"feedback","email":"e","image":"SU1H","log":"TE9H","fcmToken":"f","subjectUUID":"s","groupBroadcastTopics":["t"],"objectUuids":["o"]})",
    R"({"deviceUUID":"d","username":"u","password":"p","isNewsletterAllowed":true,"hasAppSpecificContent":false,"isMocAnonymousUser":false,"token":"t","lang":"cs","oldPassword":"o","newPassword":"n","refreshToken":"r","code":"1","groupUUID":"g","name":"n","deviceType":"t","avatarType":"CUSTOMIZABLE"})",
    R"({"errorCode":22,"status":400,"exception":"E","message":"m","path":"/p"})",
};

// Fragments that change a value's type or size when spliced in.
const QList<QByteArray> fragments { "null", "true", "1e309", "-1", "4294967296", "1.5", "\"\"", "[]", "{}", "[[[[",
    "\"\\u0000\"", "\"\\ud800\"", "\xff\xfe", ",", ":", "}", "\"token\":{}" };

// Each step picks its position in the bytes as the earlier steps left them. On empty input the
// position is 0, so insertions still apply, while replacing a byte does nothing.
QByteArray mutate(QByteArray input, QRandomGenerator& random)
{
    const int steps = 1 + random.bounded(4);
    for (int step = 0; step < steps; ++step) {
        // `bounded(n)` needs n above zero, hence the empty case.
        const int at = input.isEmpty() ? 0 : random.bounded(int(input.size()));
        switch (random.bounded(6)) {
        case 0:
            if (!input.isEmpty())
                input[at] = char(random.bounded(256));
            break;
        case 1:
            input.insert(at, char(random.bounded(256)));
            break;
        case 2:
            // `QByteArray::remove` stops at the end, so near the end fewer than the drawn count of
            // bytes go.
            input.remove(at, 1 + random.bounded(8));
            break;
        case 3:
            // Truncating at 0 empties the input, and later steps of this run can then only insert.
            input.truncate(at);
            break;
        case 4:
            input.insert(at, fragments[random.bounded(int(fragments.size()))]);
            break;
        case 5: {
            // Replace one value (the text after a colon up to the next comma) with a fragment.
            const qsizetype colon = input.indexOf(':', at);
            // With no colon at or after the position, this step changes nothing.
            if (colon < 0)
                break;
            // Example: `{"a":1,"b":2}` with the position at 0 finds the colon at 4; `end` stops at
            // the comma at 6, and the single byte `1` becomes, say, `null`. A string or object
            // holding a comma is cut mid-value instead.
            qsizetype end = colon + 1;
            while (end < input.size() && input[end] != ',' && input[end] != '}')
                ++end;
            input.replace(colon + 1, end - colon - 1, fragments[random.bounded(int(fragments.size()))]);
            break;
        }
        }
    }
    return input;
}

} // namespace

// `Q_OBJECT` lets QtTest find the private slot and run it as a test function.
class RecordDecodersFuzzTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mutatedInputsNeverCrash();
};

void RecordDecodersFuzzTest::mutatedInputsNeverCrash()
{
    // A value that does not read as a number gives zero runs; the final check then fails, since 0
    // is not above 0.
    const int runs
        = qEnvironmentVariableIsSet("WIMSY_FUZZ_RUNS") ? qEnvironmentVariableIntValue("WIMSY_FUZZ_RUNS") : 20000;
    // The seed is printed in the summary line, so a failing run can be repeated with
    // `WIMSY_FUZZ_SEED`.
    const quint32 seed = qEnvironmentVariableIsSet("WIMSY_FUZZ_SEED")
        ? quint32(qEnvironmentVariableIntValue("WIMSY_FUZZ_SEED"))
        : 20261215u;
    // One generator drives both the seed choice and the edits, so the whole sequence depends only
    // on seed and run count.
    QRandomGenerator random(seed);
    int parsed = 0;
    int errorBodies = 0;
    for (int run = 0; run < runs; ++run) {
        const QByteArray input = mutate(seeds[random.bounded(int(seeds.size()))], random);
        // The error-body reader gets the raw bytes before any JSON parse, so it also sees inputs
        // the parser refuses; its result only feeds the count.
        if (ErrorResponse::fromJson(input))
            ++errorBodies;
        Json map;
        try {
            // Inputs that are not JSON count neither as parsed nor as decoded.
            map = Json::parse(input.toStdString());
        } catch (const Json::exception&) {
            continue;
        }
        ++parsed;
        for (const auto& decodeRecord : decoders)
            decodeRecord(map);
    }
    // Summary line: run count, generator seed, how many inputs parsed, how many decoders each
    // parsed tree went to, and how many read as error bodies.
    qInfo("%d mutated inputs (seed %u): %d parsed as JSON and went to all %d decoders, %d read as error bodies; none "
          "crashed",
        runs, seed, parsed, int(decoders.size()), errorBodies);
    // A mutator that never produces JSON would test nothing but the parser.
    QVERIFY(parsed > runs / 10);
}

// Builds a `main` without a GUI application; the `.moc` include is needed because the `Q_OBJECT`
// class is declared in this `.cpp`.
QTEST_GUILESS_MAIN(RecordDecodersFuzzTest)
#include "RecordDecodersFuzzTest.moc"
