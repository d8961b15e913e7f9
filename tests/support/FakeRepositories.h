/*
 * Fakes of the station's repositories, Google sign-in helper, device discoverer and sign-in state
 * that all write into one CallLog owned by the test. Each scripted call appends a step string with
 * its arguments, such as "getDevices group-1 fresh", and asks take whether it may succeed. A step
 * listed in failing makes the fake return a failure, mostly NoInternetException, or throw where
 * the interface has no Result. Calls a test is not expected to make return an AppException
 * starting "not scripted: ". Answers come from public fields the test fills in beforehand; each
 * fake holds the log by reference, so the log must outlive them.
 */
#pragma once

#include "backend/repository/DeviceRepository.h"
#include "backend/repository/GoogleSignInHelper.h"
#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/NotificationsRepository.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/SubjectNotificationsRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/SignInState.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "core/exceptions/NoInternetException.h"
#include "discovery/DeviceDiscoverer.h"

#include <QStringList>

// Stand-ins for the station's repositories and services that record each call as one step, in
// order, into a shared list; a step named in `failing` fails (as an unreachable backend would).
// Calls a test does not expect fail with "not scripted".
struct CallLog {
    // Every step taken, in call order, whether it succeeded or failed.
    QStringList steps;
    // Matched against the whole step string, arguments included: "getDevices group-1" in failing
    // does not affect "getDevices group-1 fresh".
    QStringList failing;

    // Records the step; true when it is to succeed.
    bool take(const QString& step)
    {
        steps.append(step);
        // The step is recorded even when it is to fail.
        return !failing.contains(step);
    }
    // The failure a fake returns for a failing step that stands for an unreachable backend.
    static ExceptionPtr offline() { return std::make_shared<NoInternetException>(); }
    static ExceptionPtr unscripted(const char* call)
    {
        // For example, unscripted("renameDevice") carries "not scripted: renameDevice".
        return std::make_shared<AppException>(QStringLiteral("not scripted: ") + QLatin1String(call));
    }
};

class FakeStorageRepository : public StorageRepository {
public:
    explicit FakeStorageRepository(CallLog& log)
        : m_log(log)
    { }
    // Reading and writing the cached user are not logged and cannot fail.
    QCoro::Task<Result<std::optional<UserResponse>>> getUser() override
    {
        // Succeeds even while user is empty, then carrying no user.
        co_return Result<std::optional<UserResponse>>::success(user);
    }
    QCoro::Task<Result<void>> putUser(UserResponse stored) override
    {
        user = std::move(stored);
        co_return Result<void>::success();
    }
    QCoro::Task<Result<void>> clearCache() override
    {
        // A failing clearCache gives a plain AppException rather than the offline one, and leaves
        // user in place.
        if (!m_log.take(QStringLiteral("clearCache")))
            co_return Result<void>::failure(std::make_shared<AppException>(QStringLiteral("Some error: disk full")));
        // A successful clear drops the stored user, so a later getUser returns none.
        user.reset();
        co_return Result<void>::success();
    }
    std::optional<UserResponse> user;

private:
    CallLog& m_log;
};

class FakeDeviceRepository : public DeviceRepository {
public:
    explicit FakeDeviceRepository(CallLog& log)
        : m_log(log)
    { }
    QCoro::Task<Result<QString>> getDeviceId() override
    {
        if (!m_log.take(QStringLiteral("getDeviceId")))
            co_return Result<QString>::failure(CallLog::offline());
        co_return Result<QString>::success(deviceId);
    }
    QCoro::Task<Result<DeviceResponse>> registerDevice() override
    {
        co_return Result<DeviceResponse>::failure(CallLog::unscripted("registerDevice"));
    }
    QCoro::Task<Result<DeviceInfo>> getDeviceInfo() override
    {
        co_return Result<DeviceInfo>::failure(CallLog::unscripted("getDeviceInfo"));
    }
    // A fixed answer, never logged.
    DevicePlatform getDevicePlatform() const override { return DevicePlatform::linux; }
    QCoro::Task<Result<QList<DeviceResponse>>> getDevices(QString groupId, bool forceReload) override
    {
        // Always logged, but take's answer is ignored, so listing this step in failing has no
        // effect.
        m_log.take(QStringLiteral("getDevices ") + groupId + (forceReload ? QStringLiteral(" fresh") : QString()));
        // A forced reload with freshDevices set answers freshDevices; otherwise devices answers,
        // and with devices absent the call fails as not scripted, forced or not.
        const auto& answer = forceReload && freshDevices ? freshDevices : devices;
        if (!answer)
            co_return Result<QList<DeviceResponse>>::failure(CallLog::unscripted("getDevices"));
        co_return Result<QList<DeviceResponse>>::success(*answer);
    }
    QCoro::Task<Result<void>> renameDevice(QString, QString) override
    {
        co_return Result<void>::failure(CallLog::unscripted("renameDevice"));
    }
    QCoro::Task<Result<void>> deleteDevice(QString id, QString groupId) override
    {
        // For example, deleteDevice("d1", "group-1") logs "deleteDevice d1 group-1".
        if (!m_log.take(QStringLiteral("deleteDevice ") + id + QLatin1Char(' ') + groupId))
            co_return Result<void>::failure(CallLog::offline());
        co_return Result<void>::success();
    }
    // These return nothing, so a failing entry is recorded but changes nothing.
    void cleanDeviceId() override { m_log.take(QStringLiteral("cleanDeviceId")); }
    void forgetDevices() override { m_log.take(QStringLiteral("forgetDevices")); }

    // Returned by getDeviceId while that step is not failing.
    QString deviceId = QStringLiteral("device-1");
    // The account's devices getDevices answers with (a failure while absent); a forced reload
    // answers with freshDevices when set, as a backend that has more than the cached list.
    std::optional<QList<DeviceResponse>> devices;
    // Consulted only by forced reloads.
    std::optional<QList<DeviceResponse>> freshDevices;

private:
    CallLog& m_log;
};

class FakeSubjectsRepository : public SubjectsRepository {
public:
    explicit FakeSubjectsRepository(CallLog& log)
        : m_log(log)
    { }
    QCoro::Task<Result<QList<ApiSubject>>> getSubjects(QString groupId, bool forceReload) override
    {
        // The offline failure wins over an absent list; the step is logged either way.
        if (!m_log.take(QStringLiteral("getSubjects ") + groupId + (forceReload ? QStringLiteral(" fresh") : QString())))
            co_return Result<QList<ApiSubject>>::failure(CallLog::offline());
        if (!subjects)
            co_return Result<QList<ApiSubject>>::failure(CallLog::unscripted("getSubjects"));
        co_return Result<QList<ApiSubject>>::success(*subjects);
    }
    QCoro::Task<Result<ApiSubject>> getSubjectWithd(QString subjectId) override
    {
        if (!m_log.take(QStringLiteral("getSubjectWithd ") + subjectId))
            co_return Result<ApiSubject>::failure(CallLog::offline());
        // An absent list is searched as empty, so the call ends in the "Subject not found
        // exception" failure.
        for (const ApiSubject& subject : subjects.value_or(QList<ApiSubject> {})) {
            if (subject.uuid == subjectId)
                co_return Result<ApiSubject>::success(subject);
        }
        co_return Result<ApiSubject>::failure(
            std::make_shared<AppException>(QStringLiteral("Subject not found exception")));
    }
    // From here to deleteVideos the calls are not expected: they fail as not scripted without
    // logging.
    QCoro::Task<Result<ApiSubject>> createSubject(QString, SubjectRequest) override
    {
        co_return Result<ApiSubject>::failure(CallLog::unscripted("createSubject"));
    }
    QCoro::Task<Result<ApiSubject>> updateSubject(QString, SubjectRequest) override
    {
        co_return Result<ApiSubject>::failure(CallLog::unscripted("updateSubject"));
    }
    QCoro::Task<Result<void>> deleteSubject(QString) override
    {
        co_return Result<void>::failure(CallLog::unscripted("deleteSubject"));
    }
    QCoro::Task<Result<void>> addImage(QString, QString, std::optional<QByteArray>) override
    {
        co_return Result<void>::failure(CallLog::unscripted("addImage"));
    }
    QCoro::Task<Result<void>> updateImage(QString, QString, std::optional<QByteArray>) override
    {
        co_return Result<void>::failure(CallLog::unscripted("updateImage"));
    }
    QCoro::Task<Result<QList<SubjectVideoCount>>> getVideoCounts() override
    {
        co_return Result<QList<SubjectVideoCount>>::failure(CallLog::unscripted("getVideoCounts"));
    }
    QCoro::Task<Result<QList<Content>>> getSubjectVideos(QString, int) override
    {
        co_return Result<QList<Content>>::failure(CallLog::unscripted("getSubjectVideos"));
    }
    QCoro::Task<Result<Content>> getVideo(QString, QString) override
    {
        co_return Result<Content>::failure(CallLog::unscripted("getVideo"));
    }
    QCoro::Task<Result<void>> deleteVideos(QStringList) override
    {
        co_return Result<void>::failure(CallLog::unscripted("deleteVideos"));
    }
    void forgetSubjects() override { m_log.take(QStringLiteral("forgetSubjects")); }

    // The account's subjects getSubjects answers with; a failure while absent.
    std::optional<QList<ApiSubject>> subjects;

private:
    CallLog& m_log;
};

class FakeUserRepository : public UserRepository {
public:
    explicit FakeUserRepository(CallLog& log)
        : m_log(log)
    { }
    // Sign-in and registration calls fail as not scripted and are not logged.
    QCoro::Task<Result<UserResponse>> login(QString, QString, QString) override { co_return unscripted("login"); }
    QCoro::Task<Result<UserResponse>> registerUser(QString, QString, QString, bool) override
    {
        co_return unscripted("registerUser");
    }
    QCoro::Task<Result<UserResponse>> upgradeUserEmail(QString, QString, QString, bool) override
    {
        co_return unscripted("upgradeUserEmail");
    }
    QCoro::Task<Result<UserResponse>> googleLogin(QString, QString) override { co_return unscripted("googleLogin"); }
    QCoro::Task<Result<UserResponse>> appleLogin(QString, QString) override { co_return unscripted("appleLogin"); }
    QCoro::Task<Result<void>> updateUser(UserResponse) override { co_return failure("updateUser"); }
    // The bool argument is ignored; the stored user is returned as it stands.
    QCoro::Task<Result<UserResponse>> getUser(bool) override
    {
        if (!m_log.take(QStringLiteral("getUser")))
            co_return Result<UserResponse>::failure(CallLog::offline());
        co_return Result<UserResponse>::success(user);
    }
    QCoro::Task<Result<QString>> getGroupId() override
    {
        // A failing getGroupId reports NoGroupIdFoundException rather than the offline failure.
        if (!m_log.take(QStringLiteral("getGroupId")))
            co_return Result<QString>::failure(std::make_shared<NoGroupIdFoundException>());
        co_return Result<QString>::success(groupId);
    }
    // Logged only; nothing is cleared.
    void forgetUser() override { m_log.take(QStringLiteral("forgetUser")); }
    QCoro::Task<Result<void>> resetPassword(QString, QString) override { co_return failure("resetPassword"); }
    QCoro::Task<Result<void>> changePassword(QString, QString) override { co_return failure("changePassword"); }
    QCoro::Task<Result<void>> updateNewsletterContent(bool) override { co_return failure("updateNewsletterContent"); }
    QCoro::Task<Result<void>> sendVerification(bool) override { co_return failure("sendVerification"); }
    QCoro::Task<Result<void>> deleteAccount() override { co_return failure("deleteAccount"); }
    QCoro::Task<Result<bool>> hasFinishedOnboarding() override
    {
        co_return Result<bool>::failure(CallLog::unscripted("hasFinishedOnboarding"));
    }
    QCoro::Task<Result<void>> setHasFinishedOnboarding() override
    {
        if (!m_log.take(QStringLiteral("setHasFinishedOnboarding")))
            co_return Result<void>::failure(CallLog::offline());
        co_return Result<void>::success();
    }
    QCoro::Task<Result<void>> subscribeToTopics(QString) override { co_return failure("subscribeToTopics"); }
    QCoro::Task<Result<void>> unsubscribeFromTopics(QString groupId) override
    {
        // For example, unsubscribeFromTopics("group-1") logs "unsubscribeFromTopics group-1".
        if (!m_log.take(QStringLiteral("unsubscribeFromTopics ") + groupId))
            co_return Result<void>::failure(CallLog::offline());
        co_return Result<void>::success();
    }

    // Returned by getGroupId while that step succeeds.
    QString groupId = QStringLiteral("group-1");
    UserResponse user;

private:
    // Shorthands for the not-scripted failures of the two result types used above.
    static Result<UserResponse> unscripted(const char* call)
    {
        return Result<UserResponse>::failure(CallLog::unscripted(call));
    }
    static Result<void> failure(const char* call) { return Result<void>::failure(CallLog::unscripted(call)); }

    CallLog& m_log;
};

// Signed in with Google until signOut; a failing "signOutGoogle" throws, as the platform's would.
class FakeGoogleSignInHelper : public GoogleSignInHelper {
public:
    explicit FakeGoogleSignInHelper(CallLog& log)
        : m_log(log)
    { }
    // No token and always signed in, without logging.
    QCoro::Task<std::optional<QString>> signInForIdToken() override { co_return std::nullopt; }
    QCoro::Task<bool> isSignedIn() override { co_return true; }
    QCoro::Task<void> signOut() override
    {
        // The throw happens inside the coroutine, so it reaches the awaiting caller as an
        // exception instead of a failed Result.
        if (!m_log.take(QStringLiteral("signOutGoogle")))
            throw NoInternetException();
        co_return;
    }

private:
    CallLog& m_log;
};

class FakeDeviceDiscoverer : public DeviceDiscoverer {
public:
    explicit FakeDeviceDiscoverer(CallLog& log)
        : m_log(log)
    { }
    // Logged only; the settings themselves are not kept.
    void setSettings(const MqttSettings&) override { m_log.take(QStringLiteral("setSettings")); }
    std::optional<DiscoveryDevice> getSlaveDevice(const QString& subjectId) const override
    {
        // Returns the first unit, in units order, that has the slave role and lists the subject;
        // nullopt when none does.
        for (const DiscoveryDevice& unit : units) {
            if (unit.role == DeviceRole::slave && unit.subjectIds.contains(subjectId))
                return unit;
        }
        return std::nullopt;
    }
    std::optional<DiscoveryDevice> getDevice(const QString& deviceId) const override
    {
        // Returns the first unit with that deviceId, whatever its role.
        for (const DiscoveryDevice& unit : units) {
            if (unit.deviceId == deviceId)
                return unit;
        }
        return std::nullopt;
    }
    QList<DiscoveryDevice> devices() const override { return units; }
    void callToMonitor(const QString& subjectId, const QString& deviceId) override
    {
        // Logged only; the unit list is not touched.
        m_log.take(QStringLiteral("callToMonitor ") + subjectId + QLatin1Char(' ') + deviceId);
    }
    void updateInfo() override { m_log.take(QStringLiteral("updateInfo")); }
    // Kept so that a test can call the monitoring screen's rejection handler itself.
    void setRejectionCallback(RejectionCallback callback) override { rejectionCallback = std::move(callback); }
    QCoro::Task<void> disconnectFromGroup() override
    {
        // Logged before completing; a failing entry does not stop the disconnect.
        m_log.take(QStringLiteral("disconnectFromGroup"));
        co_return;
    }

    // The devices online, in the order they appeared; the callback the monitoring screen installed.
    QList<DiscoveryDevice> units;
    RejectionCallback rejectionCallback;

private:
    CallLog& m_log;
};

// The messaging settings a subject session gets: `settings` with the subject and role filled in.
class FakeMqttSettingsRepository : public MqttSettingsRepository {
public:
    explicit FakeMqttSettingsRepository(CallLog& log) : m_log(log) { }
    QCoro::Task<MqttSettings> getMqttSettings(QString groupId) override
    {
        // Throws NoInternetException when the step fails or no settings were given; the step is
        // logged in both cases.
        if (!m_log.take(QStringLiteral("getMqttSettings ") + groupId) || !settings)
            throw NoInternetException();
        co_return *settings;
    }
    QCoro::Task<MqttSettings> getSubjectMqttSettings(QString groupId, QString subjectId, DeviceRole role) override
    {
        if (!m_log.take(QStringLiteral("getSubjectMqttSettings ") + groupId + QLatin1Char(' ') + subjectId) || !settings)
            throw NoInternetException();
        // A copy of settings with subjectId and role replaced: asking for subject s1 as slave
        // yields settings with subjectId s1 and role slave, and settings itself stays unchanged.
        MqttSettings subject = *settings;
        subject.subjectId = subjectId;
        subject.role = role;
        co_return subject;
    }
    std::optional<MqttSettings> settings;

private:
    CallLog& m_log;
};

class FakeSubjectNotificationsRepository : public SubjectNotificationsRepository {
public:
    explicit FakeSubjectNotificationsRepository(CallLog& log) : m_log(log) { }
    QCoro::Task<Result<void>> subscribe(QString subjectId) override
    {
        // Always succeeds; the step is logged even if it is listed in failing.
        m_log.take(QStringLiteral("subscribe ") + subjectId);
        co_return Result<void>::success();
    }
    QCoro::Task<Result<void>> unsubscribe(QString subjectId) override
    {
        m_log.take(QStringLiteral("unsubscribe ") + subjectId);
        co_return Result<void>::success();
    }

private:
    CallLog& m_log;
};

// Records each push token handed over ("updateFCMToken TOKEN"); a failing step fails as an
// unreachable backend would.
class FakeNotificationsRepository : public NotificationsRepository {
public:
    explicit FakeNotificationsRepository(CallLog& log)
        : m_log(log)
    { }
    QCoro::Task<Result<void>> setFirstToken(QString token) override
    {
        // For example, setFirstToken("abc") logs "setFirstToken abc".
        if (!m_log.take(QStringLiteral("setFirstToken ") + token))
            co_return Result<void>::failure(CallLog::offline());
        co_return Result<void>::success();
    }
    QCoro::Task<Result<void>> updateFCMToken(QString token) override
    {
        // A failing token update returns the offline failure; the token is recorded in the step
        // either way.
        if (!m_log.take(QStringLiteral("updateFCMToken ") + token))
            co_return Result<void>::failure(CallLog::offline());
        co_return Result<void>::success();
    }

private:
    CallLog& m_log;
};

// Records each time a session is marked signed out ("signedOut") or in ("signedIn").
class RecordingSignInState : public SignInState {
public:
    explicit RecordingSignInState(CallLog& log)
        : m_log(log)
    { }
    void setIsLoggedIn(bool loggedIn) override
    {
        // Logged first; the base class then records the state whether or not the step is listed in
        // failing.
        m_log.take(loggedIn ? QStringLiteral("signedIn") : QStringLiteral("signedOut"));
        SignInState::setIsLoggedIn(loggedIn);
    }

private:
    CallLog& m_log;
};
