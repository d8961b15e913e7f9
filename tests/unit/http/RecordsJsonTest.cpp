/*
 * Checks the JSON codecs of the backend's request and response records. Each record type has a
 * static fromMap that reads an nlohmann ordered_json and a toMap that writes one. The codecs table
 * maps a record name to reencode<T>, so each data row names its record as a string. Golden
 * encodings are compared byte for byte; this works because ordered_json keeps the order in which
 * toMap inserts keys and dump() is compact. The remaining slots cover mapping between enumeration
 * values and names, the capabilities string inside DeviceResponse, credential hiding in toString,
 * and ErrorResponse parsing.
 */
#include "backend/http/ErrorResponse.h"
#include "backend/model/auth/ChangePasswordRequest.h"
#include "backend/model/auth/LoginRequest.h"
#include "backend/model/auth/RefreshTokenRequest.h"
#include "backend/model/auth/RegisterUserRequest.h"
#include "backend/model/auth/ResetPasswordRequest.h"
#include "backend/model/auth/SocialLoginRequest.h"
#include "backend/model/auth/Token.h"
#include "backend/model/device/DevicePlatform.h"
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
#include "backend/model/subject/AvatarType.h"
#include "backend/model/subject/Content.h"
#include "backend/model/subject/ContentListResponse.h"
#include "backend/model/subject/CustomAvatarUrl.h"
#include "backend/model/subject/DeleteSubjectVideosRequest.h"
#include "backend/model/subject/SubjectRequest.h"
#include "backend/model/subject/SubjectVideoCount.h"
#include "backend/model/user/UserResponse.h"

#include <QtTest>

#include <functional>
#include <map>

using Json = nlohmann::ordered_json;

namespace {

// Decodes with the record's fromMap, checks that decoding its own encoding gives an equal record,
// and answers the encoding.
template <typename T> QByteArray reencode(const Json& map)
{
    // fromMap throws on a missing or mistyped required key. missingRequiredKeyFails relies on that
    // exception leaving reencode.
    const T record = T::fromMap(map);
    // The key order of the output is the order in which toMap inserts keys, because Json is
    // ordered_json. dump() without an indent gives compact text with no spaces.
    const QByteArray encoded = QByteArray::fromStdString(record.toMap().dump());
    // Needs operator== on the record. A field that toMap drops or fromMap reads differently makes
    // the second decode differ, so the row fails even when the golden text happens to match.
    if (!(T::fromMap(Json::parse(encoded.toStdString())) == record))
        throw std::runtime_error("decoding the encoding gives a different record");
    return encoded;
}

// Keyed by the row's record column, which must match one of these names exactly. A new record type
// needs an entry here before its rows can run.
const std::map<QString, std::function<QByteArray(const Json&)>> codecs {
    { "Token", reencode<Token> },
    { "UserResponse", reencode<UserResponse> },
    { "LoginRequest", reencode<LoginRequest> },
    { "RegisterUserRequest", reencode<RegisterUserRequest> },
    { "SocialLoginRequest", reencode<SocialLoginRequest> },
    { "ResetPasswordRequest", reencode<ResetPasswordRequest> },
    { "ChangePasswordRequest", reencode<ChangePasswordRequest> },
    { "RefreshTokenRequest", reencode<RefreshTokenRequest> },
    { "RegisterDeviceRequest", reencode<RegisterDeviceRequest> },
    { "UpdateDeviceRequest", reencode<UpdateDeviceRequest> },
    { "PlatformResponseDto", reencode<PlatformResponseDto> },
    { "DeviceResponse", reencode<DeviceResponse> },
    { "DevicesResponse", reencode<DevicesResponse> },
    { "UpdateFcmTokenRequest", reencode<UpdateFcmTokenRequest> },
    { "SubscribeNotificationsRequest", reencode<SubscribeNotificationsRequest> },
    { "SubscribeGroupBroadcastRequest", reencode<SubscribeGroupBroadcastRequest> },
    { "FeedbackRequest", reencode<FeedbackRequest> },
    { "ApiSubject", reencode<ApiSubject> },
    { "SubjectRequest", reencode<SubjectRequest> },
    { "Content", reencode<Content> },
    { "ContentListResponse", reencode<ContentListResponse> },
    { "SubjectVideoCount", reencode<SubjectVideoCount> },
    { "DeleteSubjectVideosRequest", reencode<DeleteSubjectVideosRequest> },
    { "GeneratePairingCodeRequest", reencode<GeneratePairingCodeRequest> },
    { "ConsumePairingCodeRequest", reencode<ConsumePairingCodeRequest> },
    { "PairingCodeResponse", reencode<PairingCodeResponse> },
    { "Camera", reencode<Camera> },
    { "Capabilities", reencode<Capabilities> },
};

// Golden token in wire order. scope comes last and appears only when present.
const char* tokenJson = R"({"accessToken":"a1","refreshToken":"r1","tokenType":"Bearer","scope":"all"})";
// Shared as the golden UserResponse and as the user nested in pairing responses. Its token has no
// scope, so the key is absent.
const char* userJson = R"({"accountState":"ACTIVE","signupChannel":"EMAIL","email":"p@x.cz","features":["f1"],)"
                       R"("groupUUID":"g1","token":{"accessToken":"a1","refreshToken":"r1","tokenType":"Bearer"},)"
                       R"("appUserUUID":"u1","newsletterAllowed":true,"verifiedEmail":false})";

// The argument must end with a "user": key, so the result is a complete object, for example
// {"code":"12345","user":{...}}.
QByteArray withUser(const char* before)
{
    return QByteArray(before) + userJson + "}";
}

} // namespace

class RecordsJsonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodesInWireOrder_data();
    void encodesInWireOrder();
    void missingRequiredKeyFails_data();
    void missingRequiredKeyFails();
    void enumerations();
    void capabilitiesOfADevice();
    void textFormsHideCredentials();
};

// Input with the keys shuffled, unknown keys and nulls for absent optional keys; the golden
// encoding has the keys in wire order, absent optional keys left out and absent lists empty.
void RecordsJsonTest::encodesInWireOrder_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("golden");

    // The unknown key x is dropped, and the remaining keys are written in wire order.
    QTest::newRow("Token")
        << "Token" << QByteArray(R"({"x":1,"scope":"all","tokenType":"Bearer","refreshToken":"r1","accessToken":"a1"})")
        << QByteArray(tokenJson);
    // A null scope is treated as absent and left out of the encoding.
    QTest::newRow("Token without scope")
        << "Token" << QByteArray(R"({"scope":null,"tokenType":"T","refreshToken":"r","accessToken":"a"})")
        << QByteArray(R"({"accessToken":"a","refreshToken":"r","tokenType":"T"})");
    // An unknown key holding an array is dropped as well. The nested token is reordered through
    // its own codec.
    QTest::newRow("UserResponse")
        << "UserResponse"
        << QByteArray(R"({"verifiedEmail":false,"newsletterAllowed":true,"appUserUUID":"u1","unknown":[1],)"
                      R"("token":{"tokenType":"Bearer","refreshToken":"r1","accessToken":"a1"},"groupUUID":"g1",)"
                      R"("features":["f1"],"email":"p@x.cz","signupChannel":"EMAIL","accountState":"ACTIVE"})")
        << QByteArray(userJson);
    // A missing features list decodes as empty and is written as [] rather than left out. The
    // missing signupChannel is simply omitted.
    QTest::newRow("UserResponse without features")
        << "UserResponse"
        << QByteArray(
               R"({"accountState":"A","email":"e","groupUUID":"g","token":{"accessToken":"a","refreshToken":"r","tokenType":"t"},"appUserUUID":"u","newsletterAllowed":false,"verifiedEmail":true})")
        << QByteArray(
               R"({"accountState":"A","email":"e","features":[],"groupUUID":"g","token":{"accessToken":"a","refreshToken":"r","tokenType":"t"},"appUserUUID":"u","newsletterAllowed":false,"verifiedEmail":true})");
    QTest::newRow("LoginRequest") << "LoginRequest"
                                  << QByteArray(R"({"password":"pw","username":"u@x","deviceUUID":"d1"})")
                                  << QByteArray(R"({"deviceUUID":"d1","username":"u@x","password":"pw"})");
    // The three boolean flags follow the credentials in wire order.
    QTest::newRow("RegisterUserRequest")
        << "RegisterUserRequest"
        << QByteArray(
               R"({"isMocAnonymousUser":false,"hasAppSpecificContent":false,"isNewsletterAllowed":true,"password":"pw","username":"u","deviceUUID":"d"})")
        << QByteArray(
               R"({"deviceUUID":"d","username":"u","password":"pw","isNewsletterAllowed":true,"hasAppSpecificContent":false,"isMocAnonymousUser":false})");
    QTest::newRow("SocialLoginRequest") << "SocialLoginRequest" << QByteArray(R"({"token":"t","deviceUUID":"d"})")
                                        << QByteArray(R"({"deviceUUID":"d","token":"t"})");
    QTest::newRow("ResetPasswordRequest") << "ResetPasswordRequest" << QByteArray(R"({"username":"u","lang":"cs"})")
                                          << QByteArray(R"({"lang":"cs","username":"u"})");
    QTest::newRow("ChangePasswordRequest")
        << "ChangePasswordRequest" << QByteArray(R"({"newPassword":"n","oldPassword":"o"})")
        << QByteArray(R"({"oldPassword":"o","newPassword":"n"})");
    // A null under an unknown key is dropped like any other unknown key.
    QTest::newRow("RefreshTokenRequest") << "RefreshTokenRequest" << QByteArray(R"({"refreshToken":"r","x":null})")
                                         << QByteArray(R"({"refreshToken":"r"})");
    QTest::newRow("RegisterDeviceRequest")
        << "RegisterDeviceRequest" << QByteArray(R"({"name":"Desk","deviceType":"PC"})")
        << QByteArray(R"({"deviceType":"PC","name":"Desk"})");
    // capabilities is an optional string holding JSON text, not a nested object. It is written
    // last and only when present.
    QTest::newRow("RegisterDeviceRequest with capabilities")
        << "RegisterDeviceRequest" << QByteArray(R"({"capabilities":"{}","name":"Desk","deviceType":"PC"})")
        << QByteArray(R"({"deviceType":"PC","name":"Desk","capabilities":"{}"})");
    QTest::newRow("UpdateDeviceRequest") << "UpdateDeviceRequest" << QByteArray(R"({"name":"Řízek"})")
                                         << QByteArray(R"({"name":"Řízek"})");
    QTest::newRow("PlatformResponseDto") << "PlatformResponseDto" << QByteArray(R"({"apiKey":"k","name":"ios"})")
                                         << QByteArray(R"({"name":"ios","apiKey":"k"})");
    // The nested platformResponseDTO is re-encoded in its own wire order (name, apiKey). The
    // capabilities string keeps its escaped quotes unchanged.
    QTest::newRow("DeviceResponse")
        << "DeviceResponse"
        << QByteArray(
               R"({"capabilities":"{\"codecs\":[]}","platformResponseDTO":{"apiKey":"k","name":"android"},"name":"Cam","deviceType":"Phone","uuid":"d1"})")
        << QByteArray(
               R"({"uuid":"d1","deviceType":"Phone","name":"Cam","platformResponseDTO":{"name":"android","apiKey":"k"},"capabilities":"{\"codecs\":[]}"})");
    // With both optional fields absent, neither key is written.
    QTest::newRow("DeviceResponse minimal")
        << "DeviceResponse" << QByteArray(R"({"name":"Cam","deviceType":"Phone","uuid":"d1"})")
        << QByteArray(R"({"uuid":"d1","deviceType":"Phone","name":"Cam"})");
    QTest::newRow("DevicesResponse") << "DevicesResponse"
                                     << QByteArray(R"({"devices":[{"name":"n","deviceType":"t","uuid":"u"}]})")
                                     << QByteArray(R"({"devices":[{"uuid":"u","deviceType":"t","name":"n"}]})");
    // A missing devices list decodes as empty and is written as [].
    QTest::newRow("DevicesResponse without devices")
        << "DevicesResponse" << QByteArray("{}") << QByteArray(R"({"devices":[]})");
    QTest::newRow("UpdateFcmTokenRequest")
        << "UpdateFcmTokenRequest" << QByteArray(R"({"fcmToken":"f"})") << QByteArray(R"({"fcmToken":"f"})");
    QTest::newRow("SubscribeNotificationsRequest")
        << "SubscribeNotificationsRequest" << QByteArray(R"({"subjectUUID":"s","fcmToken":"f"})")
        << QByteArray(R"({"fcmToken":"f","subjectUUID":"s"})");
    QTest::newRow("SubscribeGroupBroadcastRequest")
        << "SubscribeGroupBroadcastRequest" << QByteArray(R"({"groupBroadcastTopics":["a","b"],"fcmToken":"f"})")
        << QByteArray(R"({"fcmToken":"f","groupBroadcastTopics":["a","b"]})");
    // image and log are passed through as opaque strings; the codec does not decode them.
    QTest::newRow("FeedbackRequest")
        << "FeedbackRequest"
        << QByteArray(R"({"log":"TE9H","image":"SU1H","email":"e@x","category":"feedback","message":"Hi"})")
        << QByteArray(R"({"message":"Hi","category":"feedback","email":"e@x","image":"SU1H","log":"TE9H"})");
    // email, image and log are optional and are omitted when absent.
    QTest::newRow("FeedbackRequest without extras")
        << "FeedbackRequest" << QByteArray(R"({"category":"feedback","message":"Hi"})")
        << QByteArray(R"({"message":"Hi","category":"feedback"})");
    // avatarType is written back as the same raw name it was read from.
    QTest::newRow("ApiSubject") << "ApiSubject" << QByteArray(R"({"avatarType":"DEFAULT_2","name":"Ema","uuid":"s1"})")
                                << QByteArray(R"({"uuid":"s1","name":"Ema","avatarType":"DEFAULT_2"})");
    QTest::newRow("SubjectRequest") << "SubjectRequest" << QByteArray(R"({"avatarType":"CUSTOMIZABLE","name":"Ema"})")
                                    << QByteArray(R"({"name":"Ema","avatarType":"CUSTOMIZABLE"})");
    // Timestamps are kept as strings and not parsed, so "1" and "2" pass through unchanged.
    QTest::newRow("Content")
        << "Content"
        << QByteArray(
               R"({"uploadCompletedAt":"2","subjectUuid":"s","objectName":"n","createdAt":"1","contentType":"video/mp4","url":"https://c/1","objectUuid":"o"})")
        << QByteArray(
               R"({"objectUuid":"o","url":"https://c/1","contentType":"video/mp4","createdAt":"1","objectName":"n","subjectUuid":"s","uploadCompletedAt":"2"})");
    QTest::newRow("ContentListResponse")
        << "ContentListResponse"
        << QByteArray(
               R"({"totalPages":1,"totalElements":1,"size":20,"s3ContentResponseDtoList":[{"url":"u","objectUuid":"o"}],"numberOfElements":1,"number":0,"last":true,"first":true})")
        << QByteArray(
               R"({"first":true,"last":true,"number":0,"numberOfElements":1,"s3ContentResponseDtoList":[{"objectUuid":"o","url":"u"}],"size":20,"totalElements":1,"totalPages":1})");
    // A missing clip list is written as an empty s3ContentResponseDtoList.
    QTest::newRow("ContentListResponse without clips")
        << "ContentListResponse"
        << QByteArray(
               R"({"totalPages":0,"totalElements":0,"size":20,"numberOfElements":0,"number":0,"last":true,"first":true})")
        << QByteArray(
               R"({"first":true,"last":true,"number":0,"numberOfElements":0,"s3ContentResponseDtoList":[],"size":20,"totalElements":0,"totalPages":0})");
    QTest::newRow("SubjectVideoCount")
        << "SubjectVideoCount"
        << QByteArray(
               R"({"videoCount":2,"videoUuids":["v1","v2"],"subjectResponseDto":{"avatarType":"DEFAULT_1","name":"n","uuid":"s"}})")
        << QByteArray(
               R"({"subjectResponseDto":{"uuid":"s","name":"n","avatarType":"DEFAULT_1"},"videoUuids":["v1","v2"],"videoCount":2})");
    QTest::newRow("DeleteSubjectVideosRequest")
        << "DeleteSubjectVideosRequest" << QByteArray(R"({"objectUuids":["o1"]})")
        << QByteArray(R"({"objectUuids":["o1"]})");
    QTest::newRow("GeneratePairingCodeRequest")
        << "GeneratePairingCodeRequest" << QByteArray(R"({"groupUUID":"g","deviceUUID":"d"})")
        << QByteArray(R"({"deviceUUID":"d","groupUUID":"g"})");
    // groupUUID is optional and is left out when absent.
    QTest::newRow("GeneratePairingCodeRequest without group")
        << "GeneratePairingCodeRequest" << QByteArray(R"({"deviceUUID":"d"})") << QByteArray(R"({"deviceUUID":"d"})");
    QTest::newRow("ConsumePairingCodeRequest")
        << "ConsumePairingCodeRequest" << QByteArray(R"({"code":"12345","deviceUUID":"d"})")
        << QByteArray(R"({"deviceUUID":"d","code":"12345"})");
    // Input and golden are the same text, already in wire order. The nested user, including its
    // token, must round-trip through the UserResponse codec.
    QTest::newRow("PairingCodeResponse") << "PairingCodeResponse" << withUser(R"({"code":"12345","user":)")
                                         << withUser(R"({"code":"12345","user":)");
    // Camera entries are reordered to id, orientation, torch, and the flags follow the cameras and
    // codecs lists in the order shown.
    QTest::newRow("Capabilities")
        << "Capabilities"
        << QByteArray(
               R"({"isAudioAnalysisSupported":true,"isPlaybackSupported":false,"isMotionSirenSupported":true,"isMotionRecordingSupported":false,"isMotionDetectionSupported":true,"codecs":["VP8"],"cameras":[{"torch":"on","orientation":"front","id":"0"}]})")
        << QByteArray(
               R"({"cameras":[{"id":"0","orientation":"front","torch":"on"}],"codecs":["VP8"],"isMotionDetectionSupported":true,"isMotionRecordingSupported":false,"isMotionSirenSupported":true,"isPlaybackSupported":false,"isAudioAnalysisSupported":true})");
}

void RecordsJsonTest::encodesInWireOrder()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, golden);
    QCOMPARE(codecs.at(record)(Json::parse(input.toStdString())), golden);
}

void RecordsJsonTest::missingRequiredKeyFails_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("input");

    // A missing required nested object fails just like a missing scalar.
    QTest::newRow("UserResponse without token")
        << "UserResponse"
        << QByteArray(
               R"({"accountState":"A","email":"e","groupUUID":"g","appUserUUID":"u","newsletterAllowed":false,"verifiedEmail":true})");
    // A null under a required key fails, whereas a null under an optional key counts as absent.
    QTest::newRow("Token with null tokenType")
        << "Token" << QByteArray(R"({"accessToken":"a","refreshToken":"r","tokenType":null})");
    QTest::newRow("LoginRequest without password")
        << "LoginRequest" << QByteArray(R"({"deviceUUID":"d","username":"u"})");
    // A wrong type is rejected rather than converted: a numeric name is not turned into text.
    QTest::newRow("DeviceResponse with numeric name")
        << "DeviceResponse" << QByteArray(R"({"uuid":"d","deviceType":"t","name":5})");
    // An optional nested object must be complete when present: a platform without apiKey fails.
    QTest::newRow("DeviceResponse with broken platform")
        << "DeviceResponse"
        << QByteArray(R"({"uuid":"d","deviceType":"t","name":"n","platformResponseDTO":{"name":"ios"}})");
    // The top level must be an object, so a list fails.
    QTest::newRow("DevicesResponse of a list") << "DevicesResponse" << QByteArray(R"([{"uuid":"d"}])");
    QTest::newRow("ApiSubject without avatarType") << "ApiSubject" << QByteArray(R"({"uuid":"s","name":"n"})");
    QTest::newRow("Content without url") << "Content" << QByteArray(R"({"objectUuid":"o"})");
    // The number "0" written as a string is rejected, so integer fields are not converted from
    // text.
    QTest::newRow("ContentListResponse with text page")
        << "ContentListResponse"
        << QByteArray(
               R"({"first":true,"last":true,"number":"0","numberOfElements":0,"size":20,"totalElements":0,"totalPages":0})");
    QTest::newRow("SubjectVideoCount without subject")
        << "SubjectVideoCount" << QByteArray(R"({"videoUuids":[],"videoCount":0})");
    // The type of each list element is checked too: a numeric topic fails.
    QTest::newRow("SubscribeGroupBroadcastRequest with numeric topic")
        << "SubscribeGroupBroadcastRequest" << QByteArray(R"({"fcmToken":"f","groupBroadcastTopics":[1]})");
    QTest::newRow("PairingCodeResponse without user") << "PairingCodeResponse" << QByteArray(R"({"code":"12345"})");
    // The motion-detection flag is missing. capabilitiesOfADevice shows that a missing codecs list
    // is accepted, so the flag is what makes this row fail.
    QTest::newRow("Capabilities without a flag")
        << "Capabilities"
        << QByteArray(
               R"({"isAudioAnalysisSupported":true,"isPlaybackSupported":false,"isMotionSirenSupported":true,"isMotionRecordingSupported":false})");
}

void RecordsJsonTest::missingRequiredKeyFails()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, input);
    // Any std::exception is accepted, so both a missing key and a wrong type satisfy the check.
    QVERIFY_THROWS_EXCEPTION(std::exception, codecs.at(record)(Json::parse(input.toStdString())));
}

void RecordsJsonTest::enumerations()
{
    // Platform names are matched without regard to case, and an unknown name yields
    // DevicePlatform::unknown instead of throwing. Names are written in lower case.
    QCOMPARE(devicePlatformFromName(QStringLiteral("MacOS")), DevicePlatform::macos);
    QCOMPARE(devicePlatformFromName(QStringLiteral("LINUX")), DevicePlatform::linux);
    QCOMPARE(devicePlatformFromName(QStringLiteral("beos")), DevicePlatform::unknown);
    QCOMPARE(devicePlatformName(DevicePlatform::watchos), QStringLiteral("watchos"));

    // Raw avatar types are matched with case: "default_2" does not match DEFAULT_2 and falls back
    // to default1.
    QCOMPARE(avatarTypeFromRaw(QStringLiteral("DEFAULT_3")), AvatarType::default3);
    QCOMPARE(avatarTypeFromRaw(QStringLiteral("CUSTOMIZABLE")), AvatarType::customizable);
    QCOMPARE(avatarTypeFromRaw(QStringLiteral("default_2")), AvatarType::default1);
    QCOMPARE(avatarTypeRawValue(AvatarType::default4), QStringLiteral("DEFAULT_4"));
    // fromMap accepts an unrecognised avatar type string without failing. avatar() then applies
    // the same default1 fallback.
    QCOMPARE(ApiSubject::fromMap(Json::parse(R"({"uuid":"s","name":"n","avatarType":"default_2"})")).avatar(),
        AvatarType::default1);

    // The base URL and the path are joined as they are: a base ending in "/" gives "//" before the
    // path.
    QCOMPARE(getCustomAvatarUrl(QStringLiteral("https://b.example/"), QStringLiteral("s1")),
        QStringLiteral("https://b.example//wimsy2-controller/v1/images/s1"));
}

void RecordsJsonTest::capabilitiesOfADevice()
{
    DeviceResponse device;
    // A DeviceResponse without a capabilities string yields a default Capabilities, with playback
    // off.
    QCOMPARE(device.capabilitiesObject(), Capabilities {});
    QVERIFY(!device.capabilitiesObject().isPlaybackSupported);
    // The string is parsed on each call. Here the codecs list is absent and comes back empty,
    // while every flag is present.
    device.capabilities = QStringLiteral(
        R"({"cameras":[{"id":"1","orientation":"back","torch":"off"}],"isMotionDetectionSupported":true,)"
        R"("isMotionRecordingSupported":true,"isMotionSirenSupported":false,"isPlaybackSupported":true,"isAudioAnalysisSupported":false})");
    const Capabilities capabilities = device.capabilitiesObject();
    QCOMPARE(capabilities.cameras.size(), 1);
    QCOMPARE(capabilities.cameras[0].orientation, QStringLiteral("back"));
    QVERIFY(capabilities.codecs.isEmpty());
    QVERIFY(capabilities.isPlaybackSupported);
    // Text that is not JSON makes capabilitiesObject throw std::runtime_error or a subclass of it.
    device.capabilities = QStringLiteral("not json");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, device.capabilitiesObject());
}

void RecordsJsonTest::textFormsHideCredentials()
{
    // The brace order is deviceUUID, username, password. toString leaves the password out but
    // keeps the username.
    const QString login
        = LoginRequest { QStringLiteral("d"), QStringLiteral("u@x"), QStringLiteral("hunter2") }.toString();
    QVERIFY2(!login.contains(QStringLiteral("hunter2")), qPrintable(login));
    QVERIFY(login.contains(QStringLiteral("u@x")));
    // toString of a pairing response hides the nested token values a1 and r1.
    const QString pairing
        = PairingCodeResponse::fromMap(Json::parse(withUser(R"({"code":"1","user":)").toStdString())).toString();
    QVERIFY2(!pairing.contains(QStringLiteral("a1")) && !pairing.contains(QStringLiteral("r1")), qPrintable(pairing));

    // fromJson returns an optional and ignores the unknown key x.
    const auto error = ErrorResponse::fromJson(R"({"path":"/p","status":400,"errorCode":22,"x":true})");
    QVERIFY(error.has_value());
    // errorCode 22 maps to ApiErrorCode::pairingCodeExpired.
    QCOMPARE(error->apiErrorCode(), ApiErrorCode::pairingCodeExpired);
    // toJson writes errorCode, status and path in that order, whatever the input order, and drops
    // unknown keys.
    QCOMPARE(error->toJson(), QByteArray(R"({"errorCode":22,"status":400,"path":"/p"})"));
}

QTEST_GUILESS_MAIN(RecordsJsonTest)
#include "RecordsJsonTest.moc"
