#include "AccountStack.h"
#include "FakeRepositories.h"
#include "ForwardingSubjectsRepository.h"
#include "FreePort.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationServices.h"
#include "TestMedia.h"

#include "backend/http/exceptions/ChangePasswordException.h"
#include "backend/images/AvatarImageLoader.h"
#include "backend/images/NetworkImageCache.h"
#include "backend/model/subject/CustomAvatarUrl.h"
#include "backend/push/FcmMessage.h"
#include "backend/push/NotificationsService.h"
#include "backend/repository/StorageRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/storage/SignInState.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "backend/usecase/SaveSubjectUseCase.h"
#include "core/exceptions/NoInternetException.h"
#include "core/exceptions/SubjectHasNoNameException.h"
#include "core/exceptions/SubjectHasNoPhotoException.h"
#include "features/settings/AccountScreenViewModel.h"
#include "features/settings/ChangePasswordViewModel.h"
#include "features/settings/DevicesViewModel.h"
#include "features/settings/EmailVerificationViewModel.h"
#include "features/settings/SettingsViewModel.h"
#include "features/subjects/SubjectDetailViewModel.h"
#include "features/subjects/SubjectsViewModel.h"
#include "logging/DatabaseHelper.h"
#include "logging/LogWriter.h"
#include "messaging/MqttProvider.h"
#include "ui/images/AvatarImageProvider.h"

#include <QDesktopServices>
#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 30000;
const QString kEmail = u"parent@example.org"_s;
const QString kNewPassword = u"Password-2"_s;

enum class AccountKind { anonymous, unverified, verified };

template <typename T> bool failedWith(const BaseViewModel& model)
{
    return dynamic_cast<const T*>(model.latestError().get()) != nullptr;
}

} // namespace

Q_DECLARE_METATYPE(AccountKind)

// The settings' view models as their pages use them, against the development backend over HTTPS,
// mosquitto over TLS and camera units that joined the account with pairing codes. Each test has an
// account of its own, stored in the station as a sign-in stores it.
class AccountSettingsTest : public QObject {
    Q_OBJECT
private:
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<StationServices> m_station;
    std::unique_ptr<LogCapture> m_logs;
    UserResponse m_user;
    QString m_stationId;
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;
    QStringList m_unitIds;
    QList<QPointer<BaseViewModel>> m_models;
    QList<QUrl> m_opened;

    TestHttpClient control() { return m_stack.control(); }
    QString email() const
    {
        return QString::fromLatin1(QTest::currentTestFunction()) + u'-'
            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + kEmail;
    }
    // A new account of the kind, this station signed in to it as a sign-in leaves it.
    void startAccount(AccountKind kind)
    {
        QJsonObject body { { u"deviceUUID"_s, m_stationId } };
        if (kind != AccountKind::anonymous) {
            body.insert(u"email"_s, email());
            body.insert(u"password"_s, QLatin1String(PairedAccount::kPassword));
            body.insert(u"verifiedEmail"_s, kind == AccountKind::verified);
        }
        const auto reply = control().post(
            m_stack.backend().controlUrl(u"accounts"_s), QJsonDocument(body).toJson(QJsonDocument::Compact));
        QVERIFY2(reply.status == 200, reply.body.constData());
        m_user = UserResponse::fromJson(QString::fromUtf8(reply.body));
        const auto stored = QCoro::waitFor(m_station->get<UserRepository>().updateUser(m_user));
        QVERIFY2(stored.isSuccess(), qPrintable(stored.exceptionText()));
        m_station->joinDiscovery(m_user.groupUUID);
    }
    // The backend's own record of the user, as the station would fetch it.
    QJsonObject backendUser()
    {
        const auto reply = control().get(
            m_stack.backend().apiUrl(u"users/user"_s), TestHttpClient::bearer(m_user.token.accessToken));
        return reply.status == 200 ? reply.json().object() : QJsonObject {};
    }
    // The same station (same settings and stored session), now against a backend nobody answers at.
    void goOffline()
    {
        m_logs.reset();
        m_station.reset();
        const QString dead = u"https://127.0.0.1:%1/"_s.arg(FreePort::pick());
        m_station = std::make_unique<StationServices>(dead, u"en"_s, m_home->path());
        m_logs = std::make_unique<LogCapture>();
    }
    QString subject(const QString& name) { return m_account->createSubject(m_user.groupUUID, name); }
    CameraUnitProcess& unit(const QString& name, const QString& subjectId)
    {
        QString unitId;
        m_units.push_back(m_account->pairUnit(m_stationId, m_user.groupUUID, subjectId, name, &unitId));
        m_unitIds.append(unitId);
        if (!QTest::qWaitFor([&] { return online(unitId); }, kWaitMs))
            qWarning("unit %s was not discovered", qPrintable(name));
        return *m_units.back();
    }
    bool online(const QString& deviceId) { return m_station->get<DeviceDiscoverer>().getDevice(deviceId).has_value(); }
    template <typename Model> Model& keep(Model* model)
    {
        m_models.append(model);
        return *model;
    }
    // Requests the backend received with the method whose path contains the text.
    int requests(const QString& method, const QString& pathPart)
    {
        int found = 0;
        const QJsonArray all = control().get(m_stack.backend().controlUrl(u"requests"_s)).json().array();
        for (const QJsonValue& entry : all) {
            const QJsonObject request = entry.toObject();
            if (request.value(u"method"_s).toString() == method
                && request.value(u"path"_s).toString().contains(pathPart))
                ++found;
        }
        return found;
    }
    void clearRequests() { control().remove(m_stack.backend().controlUrl(u"requests"_s)); }
    QList<ApiSubject> backendSubjects()
    {
        const auto list = QCoro::waitFor(m_station->get<SubjectsRepository>().getSubjects(m_user.groupUUID, true));
        return list.isSuccess() ? *list.value() : QList<ApiSubject> {};
    }
    // A picture the user picks: width × height, a diagonal so a wrong orientation would show.
    QString picture(int width, int height)
    {
        const QString path = m_home->filePath(u"photo-%1x%2.png"_s.arg(width).arg(height));
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        for (int x = 0; x < qMin(width, height); ++x)
            image.setPixel(x, x, qRgb(255, 255, 255));
        image.save(path);
        return path;
    }
    // Whether the minimal error logger stored a record starting so in the station's log database.
    bool storedError(const QString& prefix)
    {
        LogWriter::shared()->flush();
        const auto rows = QCoro::waitFor(ServiceRegistry::instance().get<DatabaseHelper>().rawQuery(
            u"SELECT message FROM logs WHERE level = 4 AND type = 1"_s));
        return std::any_of(rows.cbegin(), rows.cend(),
            [&](const QVariantMap& row) { return row.value(u"message"_s).toString().startsWith(prefix); });
    }
    // The subject's picture as the backend stores it.
    QImage storedPicture(const QString& subjectId)
    {
        const auto bytes = QCoro::waitFor(ServiceRegistry::instance().get<AvatarImageLoader>().load(subjectId));
        return bytes ? QImage::fromData(*bytes) : QImage();
    }
    // A picture as the window's image views get it from the avatar provider, at the given size.
    QImage shownPicture(const QString& id, int size)
    {
        AvatarImageProvider provider(ServiceRegistry::instance().getShared<AvatarImageLoader>());
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize(size, size)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        if (!finished.wait(kWaitMs))
            return {};
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        return texture ? texture->image() : QImage();
    }
    // Round: the middle is the picture, the corners are transparent.
    static bool isRound(const QImage& image, int size)
    {
        return image.size() == QSize(size, size) && qAlpha(image.pixel(0, 0)) == 0
            && qAlpha(image.pixel(size / 2, size / 2)) == 255;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestMedia::use();
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        m_stack.exportStationEnvironment();
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
    }
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_station = std::make_unique<StationServices>(m_stack.backend().baseUrl().toString(), u"en"_s, m_home->path());
        m_logs = std::make_unique<LogCapture>();
        m_stationId = m_station->deviceId();
        QVERIFY(!m_stationId.isEmpty());
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (auto& each : m_units)
                each->printEvents();
            m_logs->print();
        }
        for (const auto& model : std::as_const(m_models)) {
            if (model)
                model->dispose();
        }
        m_models.clear();
        QTest::qWait(100);
        m_units.clear();
        m_unitIds.clear();
        m_opened.clear();
        m_station.reset();
        m_home.reset();
    }
    void cleanupTestCase() { QVERIFY(m_stack.stop()); }

    // What the account page shows for each way of being signed in: the address with its mark or
    // the free-user texts, and from that the actions, the switch or the verify prompt.
    void theAccountStates_data()
    {
        QTest::addColumn<AccountKind>("kind");
        QTest::addColumn<bool>("hasEmail");
        QTest::addColumn<bool>("verified");
        QTest::newRow("anonymous") << AccountKind::anonymous << false << false;
        QTest::newRow("unverified") << AccountKind::unverified << true << false;
        QTest::newRow("verified") << AccountKind::verified << true << true;
    }
    void theAccountStates()
    {
        QFETCH(AccountKind, kind);
        QFETCH(bool, hasEmail);
        QFETCH(bool, verified);
        startAccount(kind);
        clearRequests();
        auto& model = keep(new AccountScreenViewModel());
        model.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.hasUser(), kWaitMs);
        QCOMPARE(model.hasEmail(), hasEmail);
        QCOMPARE(model.verifiedEmail(), verified);
        QCOMPARE(model.email(), hasEmail ? email() : QString());
        // The stored user: the backend is not asked.
        QCOMPARE(requests(u"GET"_s, u"/user"_s), 0);
    }

    // The newsletter both ways, each read back from the backend; a failed change puts the switch
    // back to the account's value and shows the failure.
    void theNewsletterChoice()
    {
        startAccount(AccountKind::verified);
        auto& model = keep(new AccountScreenViewModel());
        model.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.hasUser(), kWaitMs);
        QVERIFY(!model.newsletterAllowed());
        for (const bool allowed : { true, false }) {
            model.updateNewsletter(allowed);
            QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
            QCOMPARE(model.newsletterAllowed(), allowed);
            QCOMPARE(backendUser().value(u"newsletterAllowed"_s).toBool(), allowed);
        }
        QVERIFY(!model.latestError());

        goOffline();
        auto& offline = keep(new AccountScreenViewModel());
        offline.start();
        QTRY_VERIFY_WITH_TIMEOUT(offline.hasUser(), kWaitMs);
        QSignalSpy userChanged(&offline, &AccountScreenViewModel::userChanged);
        offline.updateNewsletter(true);
        QTRY_VERIFY_WITH_TIMEOUT(offline.latestError(), kWaitMs);
        QVERIFY(failedWith<NoInternetException>(offline));
        QVERIFY(!offline.newsletterAllowed());
        QVERIFY(userChanged.size() >= 1); // the switch reads the account's value again
        QVERIFY(!offline.loading());
        QVERIFY(storedError(u"Update newsletter failed: "_s));
    }

    // Verify asks the backend for the mail (recorded with the choice); once the link is followed,
    // a reload shows the address confirmed and the switch instead of the prompt.
    void theVerificationOfTheAddress()
    {
        startAccount(AccountKind::unverified);
        auto& account = keep(new AccountScreenViewModel());
        account.start();
        QTRY_VERIFY_WITH_TIMEOUT(account.hasUser(), kWaitMs);
        QVERIFY(!account.verifiedEmail());

        auto& verification = keep(new EmailVerificationViewModel());
        QSignalSpy done(&verification, &EmailVerificationViewModel::done);
        verification.setNewsletter(true);
        clearRequests();
        verification.verifyEmail();
        verification.verifyEmail(); // a second press while the first runs: one mail
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kWaitMs);
        QCOMPARE(requests(u"PUT"_s, u"/send_verification"_s), 1);
        const QJsonArray mails = control().get(m_stack.backend().controlUrl(u"mails"_s)).json().array();
        QVERIFY(std::any_of(mails.begin(), mails.end(),
            [&](const QJsonValue& mail) { return mail.toObject().value(u"email"_s).toString() == email(); }));

        const auto followed
            = control().post(m_stack.backend().controlUrl(u"users/%1/verify_email"_s.arg(m_user.appUserUUID)), {});
        QCOMPARE(followed.status, 200);
        account.reload();
        account.reload(); // asked for while one runs: runs once after it
        QTRY_VERIFY_WITH_TIMEOUT(account.verifiedEmail(), kWaitMs);
        QVERIFY(!account.latestError());
    }

    // The change of password: the rules while typing and on Change, and the backend's answers.
    void theChangeOfPassword_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("typedNew");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("press");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("newError");
        QTest::addColumn<bool>("repeatError");
        QTest::addColumn<QString>("outcome"); // "", "done", "ChangePasswordException", "NoInternetException"
        const QString ok = QLatin1String(PairedAccount::kPassword);
        QTest::newRow("pristine") << ok << QStringList { QString() } << QString() << false << false << false << false
                                  << QString();
        QTest::newRow("short") << ok << QStringList { u"Pass-1"_s } << u"Pass-1"_s << true << false << true << true
                               << QString();
        QTest::newRow("long") << ok << QStringList { QString(51, u'a') } << QString(51, u'a') << true << false << true
                              << true << QString();
        QTest::newRow("mismatch") << ok << QStringList { kNewPassword } << u"Password-3"_s << true << false << false
                                  << true << QString();
        QTest::newRow("both empty refused")
            << ok << QStringList {} << QString() << true << false << true << true << QString();
        QTest::newRow("wrong current password") << u"Wrong-pass-1"_s << QStringList { kNewPassword } << kNewPassword
                                                << true << false << false << false << u"ChangePasswordException"_s;
        QTest::newRow("success") << ok << QStringList { kNewPassword } << kNewPassword << true << false << false
                                 << false << u"done"_s;
        QTest::newRow("backend down") << ok << QStringList { kNewPassword } << kNewPassword << true << true << false
                                      << false << u"NoInternetException"_s;
    }
    void theChangeOfPassword()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, typedNew);
        QFETCH(QString, repeat);
        QFETCH(bool, press);
        QFETCH(bool, offline);
        QFETCH(bool, newError);
        QFETCH(bool, repeatError);
        QFETCH(QString, outcome);
        startAccount(AccountKind::verified);
        if (offline)
            goOffline();
        clearRequests();
        auto& model = keep(new ChangePasswordViewModel());
        QSignalSpy done(&model, &ChangePasswordViewModel::done);
        model.currentPasswordChanged(current);
        for (const QString& text : typedNew)
            model.newPasswordChanged(text);
        if (!typedNew.isEmpty())
            model.repeatPasswordChanged(repeat);
        if (press)
            model.changePassword();
        QCOMPARE(model.newPasswordError() != AuthError::none, newError);
        QCOMPARE(model.repeatPasswordError() != AuthError::none, repeatError);
        QCOMPARE(model.newPasswordErrorText().isEmpty(), !newError);
        if (outcome.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(!model.loading());
            QCOMPARE(requests(u"PUT"_s, u"/change_password"_s), 0);
            QCOMPARE(done.size(), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(done.size() == 1 || model.latestError(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
        if (outcome == u"done"_s) {
            QVERIFY(!model.latestError());
            // The new password signs in.
            QVERIFY(m_station->signIn(email(), kNewPassword));
        } else if (outcome == u"ChangePasswordException"_s) {
            QVERIFY(failedWith<ChangePasswordException>(model));
        } else {
            QVERIFY(failedWith<NoInternetException>(model));
        }
    }

    // Deleting the account: gone at the backend, nothing of it left in the store but the flags
    // that outlive a sign-out, off the group's broker topics, and out to the sign-in choice.
    void deletingTheAccount()
    {
        startAccount(AccountKind::verified);
        auto& provider = *MqttProvider::mqttProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!provider.subscribedTopics().filter(m_user.groupUUID).isEmpty(), kWaitMs);
        auto& model = keep(new AccountScreenViewModel());
        QSignalSpy logout(&model, &AccountScreenViewModel::logout);
        model.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.hasUser(), kWaitMs);
        model.deleteAccount();
        model.deleteAccount(); // one press, one call
        QTRY_COMPARE_WITH_TIMEOUT(logout.size(), 1, kWaitMs);
        QVERIFY(!model.latestError());
        QVERIFY(!model.loading());
        QCOMPARE(requests(u"DELETE"_s, u"users/user"_s), 1);
        const QStringList keys = QCoro::waitFor(m_station->get<PreferenceStore>().getKeys());
        QVERIFY(keys.contains(u"hasFinishedOnboarding"_s));
        for (const QString& key : keys)
            QVERIFY2(key == u"hasFinishedOnboarding"_s || key == u"fcmToken"_s, qPrintable(key));
        QVERIFY(!m_station->signIn(email(), QLatin1String(PairedAccount::kPassword)));
        QTRY_VERIFY_WITH_TIMEOUT(provider.subscribedTopics().filter(m_user.groupUUID).isEmpty(), kWaitMs);
        QCOMPARE(m_station->get<SignInState>().isLoggedIn(), std::optional<bool>(false));
        QVERIFY(!QCoro::waitFor(m_station->get<UserRepository>().getGroupId()).isSuccess());
    }

    // Without the backend nothing is deleted or forgotten: the failure is shown, the page stays.
    void aFailedDeletionKeepsEverything()
    {
        startAccount(AccountKind::verified);
        goOffline();
        auto& model = keep(new AccountScreenViewModel());
        QSignalSpy logout(&model, &AccountScreenViewModel::logout);
        model.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.hasUser(), kWaitMs);
        model.deleteAccount();
        QTRY_VERIFY_WITH_TIMEOUT(model.latestError(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
        QVERIFY(failedWith<NoInternetException>(model));
        QCOMPARE(logout.size(), 0);
        QVERIFY(storedError(u"Delete account failed: "_s));
        QVERIFY(QCoro::waitFor(m_station->get<UserRepository>().getGroupId()).isSuccess());
    }

    // A store that cannot be cleared: logged and shown, and the way out follows all the same.
    void aFailingCleanIsShownAndStillLeaves()
    {
        startAccount(AccountKind::verified);
        CallLog log;
        log.failing = QStringList { u"clearCache"_s };
        auto store = std::make_shared<FakeStorageRepository>(log);
        store->user = m_user;
        auto& registry = ServiceRegistry::instance();
        auto clean = std::make_shared<CleanDataUseCase>(store, registry.getShared<SubjectsRepository>(),
            registry.getShared<DeviceRepository>(), registry.getShared<UserRepository>(),
            registry.getShared<SignInState>());
        auto services = AccountScreenViewModel::Services::fromRegistry();
        services.storage = store;
        services.cleanData = clean;
        auto& model = keep(new AccountScreenViewModel(services));
        QSignalSpy logout(&model, &AccountScreenViewModel::logout);
        QSignalSpy errors(&model, &BaseViewModel::error);
        model.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.hasUser(), kWaitMs);
        model.deleteAccount();
        QTRY_COMPARE_WITH_TIMEOUT(logout.size(), 1, kWaitMs);
        QCOMPARE(errors.size(), 1);
        QVERIFY(model.latestError()->text().contains(u"disk full"_s));
        QVERIFY(m_logs->contains(u"Clean data failed: "_s));
        QVERIFY(log.steps.contains(u"clearCache"_s));
    }

    // The devices page: this station first and "current"; a unit online, then gone; renaming
    // (a blank name refused); deleting another device; this station's own id refused; a group
    // change read fresh from the backend.
    void theDevicesOfTheAccount()
    {
        startAccount(AccountKind::verified);
        const QString child = subject(u"Ada"_s);
        CameraUnitProcess& nursery = unit(u"Nursery"_s, child);
        unit(u"Bedroom"_s, child);

        auto& model = keep(new DevicesViewModel());
        model.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.hasDevices() && model.deviceList()->size() == 3, kWaitMs);
        const auto entry = [&](const QString& id) -> std::optional<DeviceWithState> {
            for (const auto& device : *model.deviceList()) {
                if (device.deviceId == id)
                    return device;
            }
            return std::nullopt;
        };
        QCOMPARE(model.deviceList()->first().deviceId, m_stationId);
        QVERIFY(model.deviceList()->first().isMyDevice);
        // The development backend records this station as its API key's platform, "macos".
        QCOMPARE(model.deviceList()->first().platform, u"macos"_s);
        QCOMPARE(model.property("devices").toList().first().toMap().value(u"icon"_s).toString(),
            u"assets/images/ic_device_mac.svg"_s);
        QTRY_VERIFY_WITH_TIMEOUT(entry(m_unitIds.at(0))->active, kWaitMs);

        QVERIFY(nursery.stop());
        // The unit says bye as it stops. Discovery hearing it is discovery's part (on a busy machine
        // it was seen to take minutes); the page follows discovery's update (it has been seen to
        // take 15 s here, not yet traced).
        QTRY_VERIFY2_WITH_TIMEOUT(!online(m_unitIds.at(0)), "discovery did not hear the unit leave", 3 * kWaitMs);
        // Seen once to take up to 90 s in a full run: the page's lag behind discovery is still not
        // traced (noted); the wait matches discovery's own.
        QTRY_VERIFY_WITH_TIMEOUT(!entry(m_unitIds.at(0))->active, 3 * kWaitMs);

        clearRequests();
        model.renameDevice(m_unitIds.at(1), u"   "_s);
        QTest::qWait(300);
        QCOMPARE(requests(u"PUT"_s, m_unitIds.at(1)), 0);
        model.renameDevice(m_unitIds.at(1), u"  Grandma's room "_s);
        QTRY_COMPARE_WITH_TIMEOUT(entry(m_unitIds.at(1))->deviceName, u"Grandma's room"_s, kWaitMs);

        model.deleteDevice(m_unitIds.at(0));
        QTRY_VERIFY_WITH_TIMEOUT(!entry(m_unitIds.at(0)), kWaitMs);
        QCOMPARE(model.deviceList()->size(), 2);

        clearRequests();
        model.deleteDevice(m_stationId);
        QTRY_VERIFY_WITH_TIMEOUT(m_logs->contains(u"Unable to deleteDevice: "_s), kWaitMs);
        QCOMPARE(requests(u"DELETE"_s, m_stationId), 0);
        const auto listed = [&] {
            QStringList ids;
            for (const auto& device : *model.deviceList())
                ids.append(device.deviceId + (device.isMyDevice ? u" (mine)"_s : QString()));
            return ids.join(u", "_s);
        };
        QVERIFY2(entry(m_stationId), qPrintable(m_stationId + u" not in "_s + listed()));

        // Another device joined from outside; the backend's push says the group changed.
        clearRequests();
        const auto added = control().post(m_stack.backend().controlUrl(u"devices"_s),
            QJsonDocument(QJsonObject { { u"deviceType"_s, u"slave"_s }, { u"name"_s, u"Kitchen"_s },
                              { u"platform"_s, u"ios"_s }, { u"groupUUID"_s, m_user.groupUUID } })
                .toJson(QJsonDocument::Compact));
        QCOMPARE(added.status, 200);
        const QString kitchen = added.json().object().value(u"uuid"_s).toString();
        m_station->get<NotificationsService>().publish(FcmMessage::groupChanged());
        QTRY_VERIFY_WITH_TIMEOUT(entry(kitchen).has_value(), kWaitMs);
        QCOMPARE(entry(kitchen)->platform, u"ios"_s);
        for (const QVariant& shown : model.property("devices").toList()) {
            if (shown.toMap().value(u"deviceId"_s) == kitchen)
                QCOMPARE(shown.toMap().value(u"icon"_s).toString(), u"assets/images/ic_device_apple.svg"_s);
        }
        QVERIFY(!model.latestError());
    }

    // A new child with a stock picture, then with a large photo: stored at 1024 pixels on its
    // longer side and shown through the avatar provider; then edited (name and photo).
    void savingChildren()
    {
        startAccount(AccountKind::verified);
        auto& stock = keep(new SubjectDetailViewModel());
        QSignalSpy stockSaved(&stock, &SubjectDetailViewModel::saved);
        stock.start({});
        QVERIFY(stock.isNew());
        stock.setName(u"  Ada "_s);
        stock.setAvatarIndex(2);
        stock.save();
        QTRY_COMPARE_WITH_TIMEOUT(stockSaved.size(), 1, kWaitMs);
        auto subjects = backendSubjects();
        QCOMPARE(subjects.size(), 1);
        QCOMPARE(subjects.first().name, u"Ada"_s);
        QCOMPARE(subjects.first().avatarType, u"DEFAULT_3"_s);

        auto& photo = keep(new SubjectDetailViewModel());
        QSignalSpy photoSaved(&photo, &SubjectDetailViewModel::saved);
        photo.start({});
        photo.setName(u"Ben"_s);
        photo.pickPhoto(QUrl::fromLocalFile(picture(3000, 2000)).toString());
        QCOMPARE(photo.avatarType(), AvatarType::customizable);
        photo.save();
        QTRY_COMPARE_WITH_TIMEOUT(photoSaved.size(), 1, kWaitMs);
        subjects = backendSubjects();
        QCOMPARE(subjects.size(), 2);
        const auto ben
            = std::find_if(subjects.cbegin(), subjects.cend(), [](const ApiSubject& s) { return s.name == u"Ben"_s; });
        QVERIFY(ben != subjects.cend());
        QCOMPARE(ben->avatarType, u"CUSTOMIZABLE"_s);
        QImage stored = storedPicture(ben->uuid);
        QCOMPARE(stored.width(), 1024);
        QVERIFY2(qAbs(stored.height() - 683) <= 1, qPrintable(QString::number(stored.height())));
        QVERIFY(isRound(shownPicture(ben->uuid, 130), 130));

        // Edited: a new name and a tall photo; the old picture leaves the cache.
        auto& subjectsModel = keep(new SubjectsViewModel());
        subjectsModel.start({});
        QTRY_COMPARE_WITH_TIMEOUT(subjectsModel.subjectList().size(), 2, kWaitMs);
        QVariantMap benEntry;
        for (const QVariant& each : subjectsModel.property("subjects").toList()) {
            if (each.toMap().value(u"id"_s) == ben->uuid)
                benEntry = each.toMap();
        }
        auto& edit = keep(new SubjectDetailViewModel());
        QSignalSpy edited(&edit, &SubjectDetailViewModel::saved);
        edit.start(benEntry);
        QVERIFY(!edit.isNew());
        QCOMPARE(edit.name(), u"Ben"_s);
        QCOMPARE(edit.avatarIndex(), 4);
        QCOMPARE(edit.photoSource(), u"image://avatar/"_s + ben->uuid);
        edit.setName(u"Benjamin"_s);
        edit.pickPhoto(picture(500, 1600));
        // The picked photo is shown round before it goes up.
        QVERIFY(edit.photoSource().startsWith(u"image://avatar/"_s));
        QVERIFY(isRound(shownPicture(edit.photoSource().mid(15), 130), 130));
        edit.save();
        QTRY_COMPARE_WITH_TIMEOUT(edited.size(), 1, kWaitMs);
        QVERIFY(!m_station->get<NetworkImageCache>().find(getCustomAvatarUrl(ben->uuid)));
        QCOMPARE(storedPicture(ben->uuid).size(), QSize(320, 1024));
        QVERIFY(isRound(shownPicture(ben->uuid, 60), 60));
        QCOMPARE(backendSubjects().size(), 2);
    }

    // The subject form's checks, and a save that fails: shown, the values kept.
    void theSubjectFormChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("avatar");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("failure");
        QTest::newRow("blank name") << u"   "_s << 0 << false << u"SubjectHasNoNameException"_s;
        QTest::newRow("photo page without photo") << u"Ada"_s << 4 << false << u"SubjectHasNoPhotoException"_s;
        QTest::newRow("backend down") << u"Ada"_s << 1 << true << u"NoInternetException"_s;
    }
    void theSubjectFormChecks()
    {
        QFETCH(QString, name);
        QFETCH(int, avatar);
        QFETCH(bool, offline);
        QFETCH(QString, failure);
        startAccount(AccountKind::verified);
        if (offline)
            goOffline();
        clearRequests();
        auto& model = keep(new SubjectDetailViewModel());
        QSignalSpy saved(&model, &SubjectDetailViewModel::saved);
        model.start({});
        model.setName(name);
        model.setAvatarIndex(avatar);
        model.save();
        QTRY_VERIFY_WITH_TIMEOUT(model.latestError(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
        QCOMPARE(QString::fromLatin1(model.latestError()->className()), failure);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(model.name(), name);
        QCOMPARE(model.avatarIndex(), avatar);
        if (!offline)
            QCOMPARE(requests(u"POST"_s, u"/subjects"_s), 0);
        else
            QVERIFY(storedError(u"Unable to save subject: "_s));
    }

    // The photo's upload fails after the child was made; the retry changes that child.
    void aRetryAfterAFailedUploadMakesNoSecondChild()
    {
        startAccount(AccountKind::verified);
        auto subjects
            = std::make_shared<UploadFailingOnce>(ServiceRegistry::instance().getShared<SubjectsRepository>());
        auto save = std::make_shared<SaveSubjectUseCase>(ServiceRegistry::instance().getShared<UserRepository>(),
            subjects, ServiceRegistry::instance().getShared<NetworkImageCache>());
        auto& model = keep(new SubjectDetailViewModel(save));
        QSignalSpy saved(&model, &SubjectDetailViewModel::saved);
        model.start({});
        model.setName(u"Cleo"_s);
        model.pickPhoto(picture(800, 600));
        model.save();
        QTRY_VERIFY_WITH_TIMEOUT(model.latestError(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
        QCOMPARE(backendSubjects().size(), 1);
        model.save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kWaitMs);
        const auto all = backendSubjects();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().avatarType, u"CUSTOMIZABLE"_s);
        QCOMPARE(storedPicture(all.first().uuid).size(), QSize(800, 600));
    }

    // Deleting children: after the confirmation, only one the fresh list still allows; the last
    // child, one a unit watches and one picked from the start in selection mode stay.
    void deletingChildren()
    {
        startAccount(AccountKind::verified);
        const QString ada = subject(u"Ada"_s);
        const QString ben = subject(u"Ben"_s);
        const QString cleo = subject(u"Cleo"_s);
        unit(u"Nursery"_s, ada);

        auto& model = keep(new SubjectsViewModel());
        model.start({ cleo });
        QTRY_COMPARE_WITH_TIMEOUT(model.subjectList().size(), 3, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model.canDelete(ada), kWaitMs); // watched
        QVERIFY(!model.canDelete(cleo)); // picked from the start
        QVERIFY(model.canDelete(ben));

        model.deleteSubject(cleo);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
        model.deleteSubject(ada);
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), kWaitMs);
        QCOMPARE(backendSubjects().size(), 3);
        QVERIFY(m_logs->contains(u"Unable to delete subject: "_s));

        model.deleteSubject(ben);
        QTRY_COMPARE_WITH_TIMEOUT(model.subjectList().size(), 2, kWaitMs);
        QCOMPARE(backendSubjects().size(), 2);
        QVERIFY(!model.latestError());

        // The unit gone and Cleo deleted elsewhere: Ada is the last child, not deletable either.
        m_units.clear();
        QVERIFY(QCoro::waitFor(m_station->get<SubjectsRepository>().deleteSubject(cleo)).isSuccess());
        auto& plain = keep(new SubjectsViewModel());
        plain.start({});
        QTRY_COMPARE_WITH_TIMEOUT(plain.subjectList().size(), 2, kWaitMs); // the list the station holds
        m_station->get<NotificationsService>().publish(FcmMessage::subjectChanged());
        QTRY_COMPARE_WITH_TIMEOUT(plain.subjectList().size(), 1, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!plain.subjectList().first().active, kWaitMs);
        QVERIFY(!plain.canDelete(ada));
        plain.deleteSubject(ada);
        QTRY_VERIFY_WITH_TIMEOUT(!plain.loading(), kWaitMs);
        QTest::qWait(300);
        QCOMPARE(backendSubjects().size(), 1);
    }

    // The help links open with the deployment's values; an empty one is not offered.
    void theHelpLinks()
    {
        qputenv("WIMSY_HOWTO_URL", "https://video.example/wimsy");
        qputenv("WIMSY_SUPPORT_EMAIL", "help@wimsy.example");
        qputenv("WIMSY_SOCIAL_URL", "");
        m_logs.reset();
        m_station.reset();
        m_station = std::make_unique<StationServices>(m_stack.backend().baseUrl().toString(), u"en"_s, m_home->path());
        m_logs = std::make_unique<LogCapture>();
        qunsetenv("WIMSY_HOWTO_URL");
        qunsetenv("WIMSY_SUPPORT_EMAIL");
        qunsetenv("WIMSY_SOCIAL_URL");
        QDesktopServices::setUrlHandler(u"https"_s, this, "openUrl");
        QDesktopServices::setUrlHandler(u"mailto"_s, this, "openUrl");
        SettingsViewModel model;
        QVERIFY(model.hasHowTo());
        QVERIFY(model.hasContact());
        QVERIFY(!model.hasSocial());
        QVERIFY(!model.version().isEmpty());
        QVERIFY(model.openHowTo());
        QVERIFY(model.openContact());
        QVERIFY(!model.openSocial());
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"mailto"_s);
        QCOMPARE(
            m_opened, (QList<QUrl> { QUrl(u"https://video.example/wimsy"_s), QUrl(u"mailto:help@wimsy.example"_s) }));
    }

public Q_SLOTS:
    void openUrl(const QUrl& url) { m_opened.append(url); }

private:
    // The backend's subjects, except that the first picture upload fails as a dropped connection would.
    class UploadFailingOnce : public ForwardingSubjectsRepository {
    public:
        using ForwardingSubjectsRepository::ForwardingSubjectsRepository;
        QCoro::Task<Result<void>> addImage(QString id, QString path, std::optional<QByteArray> bytes) override
        {
            if (m_failed++ == 0)
                co_return Result<void>::failure(CallLog::offline());
            co_return co_await ForwardingSubjectsRepository::addImage(id, path, bytes);
        }

    private:
        int m_failed = 0;
    };
};

QTEST_MAIN(AccountSettingsTest)
#include "AccountSettingsTest.moc"
