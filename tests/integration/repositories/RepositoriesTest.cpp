/*
 * Checks the station's user, device, subject and settings repositories, and the use cases built on
 * them, against a development backend started once for the case; two cases start and stop a
 * backend of their own. Each test builds a Station, which points the HTTP layer at the backend
 * through environment variables, wires real repositories over one HttpFixture store and clears the
 * backend's request log. Tests act through the repositories and store data through control calls.
 * They then check the results, the stored preferences and the recorded requests' paths and
 * headers. FakeDiscovery replaces live discovery where device state matters.
 */
#include "DevBackendProcess.h"
#include "FakeDiscovery.h"
#include "HttpFixture.h"
#include "TestHttpClient.h"

#include "backend/google/DesktopGoogleSignInHelper.h"
#include "backend/images/NetworkImageCache.h"
#include "backend/model/subject/CustomAvatarUrl.h"
#include "backend/push/PushChannel.h"
#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/ServerSettingsRepositoryImpl.h"
#include "backend/repository/SubjectsRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/SignInState.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "backend/usecase/RegisterUserUseCase.h"
#include "backend/usecase/SaveSubjectUseCase.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "discovery/usecase/GetSubjectsWithStateUseCase.h"
#include "discovery/usecase/LogoutUseCase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Password for every account these tests create and sign in with.
const QString kPassword = QStringLiteral("Secret-pass-1");

// The station's repositories against one development backend, over HTTPS with its test CA trusted
// through WIMSY_CA_FILE, each case with a store of its own.
class Station {
public:
    explicit Station(DevBackendProcess& backend)
        : m_backend(backend)
    {
        // Set before the HttpFixture is made; the variables stay set for the whole process until
        // the next Station overwrites them.
        qputenv("WIMSY_CA_FILE", backend.certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", backend.apiKey().toUtf8());
        http = std::make_unique<HttpFixture>(backend.baseUrl().toString());
        // Every repository shares the fixture's client and store, so what one repository writes,
        // the others and the test read.
        storage = std::make_shared<StorageRepositoryImpl>(http->store);
        users = std::make_shared<UserRepositoryImpl>(http->client, storage, http->store, push);
        devices = std::make_shared<DeviceRepositoryImpl>(http->client, http->store);
        subjects = std::make_shared<SubjectsRepositoryImpl>(http->client, http->store, storage);
        cleanData = std::make_shared<CleanDataUseCase>(storage, subjects, devices, users, signInState);
        // Clears the backend's request log, so requests() sees only this station's traffic.
        control().remove(backend.controlUrl(QStringLiteral("requests")));
    }

    // A fresh control client on each call, configured with the backend's TLS settings.
    TestHttpClient control() const { return TestHttpClient(m_backend.sslConfiguration()); }

    // An account made on the backend's side, as another device would have made it.
    QJsonObject createAccount(const QString& email = {})
    {
        // Without an email the control gets an empty body; the registration test uses such an
        // account as the anonymous one.
        const QByteArray body = email.isEmpty() ? QByteArray("{}")
                                                : QJsonDocument(QJsonObject { { QStringLiteral("email"), email },
                                                                    { QStringLiteral("password"), kPassword } })
                                                      .toJson();
        const auto reply = control().post(m_backend.controlUrl(QStringLiteral("accounts")), body);
        return reply.json().object();
    }
    QString createSubject(const QString& groupId, const QString& name)
    {
        const QJsonObject body { { QStringLiteral("groupUUID"), groupId }, { QStringLiteral("name"), name } };
        const auto reply
            = control().post(m_backend.controlUrl(QStringLiteral("subjects")), QJsonDocument(body).toJson());
        return reply.json().object().value(QStringLiteral("uuid")).toString();
    }
    // Creates the account, then logs in as this station's device; a failed login aborts the whole
    // run through qFatal.
    UserResponse signIn(const QString& email)
    {
        createAccount(email);
        const QString deviceId = *QCoro::waitFor(devices->getDeviceId()).value();
        const auto user = QCoro::waitFor(users->login(deviceId, email, kPassword));
        if (!user.isSuccess())
            qFatal("sign-in failed: %s", qPrintable(user.exceptionText()));
        return *user.value();
    }

    // The requests the backend answered since the station was made, oldest first.
    QList<QJsonObject> requests(const QString& method, const QString& pathEnd) const
    {
        QList<QJsonObject> found;
        // The whole log is fetched on each call and filtered by method and path suffix, so any
        // path ending in pathEnd matches.
        const QJsonArray all = control().get(m_backend.controlUrl(QStringLiteral("requests"))).json().array();
        for (const QJsonValue& entry : all) {
            const QJsonObject request = entry.toObject();
            if (request.value(QStringLiteral("method")).toString() == method
                && request.value(QStringLiteral("path")).toString().endsWith(pathEnd))
                found.append(request);
        }
        return found;
    }
    // The header name is used as given, and the tests pass lowercase names; a missing header gives
    // an empty string.
    static QString header(const QJsonObject& request, const char* name)
    {
        return request.value(QStringLiteral("headers")).toObject().value(QLatin1String(name)).toString();
    }

    DevBackendProcess& m_backend;
    std::unique_ptr<HttpFixture> http;
    // Made with each station, so its topics start empty.
    std::shared_ptr<PushChannel> push = std::make_shared<PushChannel>();
    std::shared_ptr<StorageRepositoryImpl> storage;
    std::shared_ptr<UserRepositoryImpl> users;
    std::shared_ptr<DeviceRepositoryImpl> devices;
    std::shared_ptr<SubjectsRepositoryImpl> subjects;
    std::shared_ptr<SignInState> signInState = std::make_shared<SignInState>();
    std::shared_ptr<CleanDataUseCase> cleanData;
};

QStringList names(const QList<ApiSubject>& subjects)
{
    QStringList list;
    for (const ApiSubject& subject : subjects)
        list.append(subject.name);
    return list;
}

} // namespace

class RepositoriesTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DevBackendProcess> m_backend;

    // A new address on each call, because accounts stay on the shared backend between tests.
    QString uniqueEmail() { return QStringLiteral("parent%1@example.org").arg(++m_accounts); }
    int m_accounts = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>();
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { QVERIFY(m_backend->stop()); }

    // Without a stored user, registration goes to the free endpoint with the API key; with an
    // anonymous user stored, it upgrades that account with the bearer token and keeps its group.
    void registerOrUpgradeChoosesEndpointAndHeader_data()
    {
        QTest::addColumn<bool>("anonymousSignedIn");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("authHeader");
        QTest::newRow("no stored user: registration with the API key") << false << "users/register/free"
                                                                       << "x-api-key";
        QTest::newRow("anonymous account: upgrade with the bearer token") << true << "users/upgrade_anonymous"
                                                                          << "authorization";
    }
    void registerOrUpgradeChoosesEndpointAndHeader()
    {
        QFETCH(bool, anonymousSignedIn);
        QFETCH(QString, endpoint);
        QFETCH(QString, authHeader);
        Station station(*m_backend);
        QString anonymousGroup;
        if (anonymousSignedIn) {
            // The control's account JSON is parsed into a UserResponse and stored, as if the app
            // had signed in anonymously.
            const UserResponse anonymous = UserResponse::fromMap(
                nlohmann::ordered_json::parse(QJsonDocument(station.createAccount()).toJson().toStdString()));
            anonymousGroup = anonymous.groupUUID;
            QVERIFY(QCoro::waitFor(station.storage->putUser(anonymous)).isSuccess());
        }
        RegisterUserUseCase registration(station.devices, station.users, station.storage);
        RegisterUserInput input { uniqueEmail(), kPassword, true };
        const auto user = QCoro::waitFor(registration.execute(input));
        QVERIFY2(user.isSuccess(), qPrintable(user.exceptionText()));
        QCOMPARE(user.value()->email, input.email);
        if (anonymousSignedIn)
            QCOMPARE(user.value()->groupUUID, anonymousGroup);

        // Exactly one request to the chosen endpoint, carrying its auth header and not the other
        // one.
        const auto sent = station.requests(QStringLiteral("POST"), endpoint);
        QCOMPARE(sent.size(), 1);
        QVERIFY(!Station::header(sent.first(), qPrintable(authHeader)).isEmpty());
        const QString other
            = authHeader == QLatin1String("x-api-key") ? QStringLiteral("authorization") : QStringLiteral("x-api-key");
        QVERIFY(Station::header(sent.first(), qPrintable(other)).isEmpty());
        // The registered user is the one now stored.
        const auto stored = QCoro::waitFor(station.storage->getUser());
        QCOMPARE((*stored.value())->email, input.email);
    }

    void signInSetsTheUserHeaderAndTopics()
    {
        Station station(*m_backend);
        const UserResponse user = station.signIn(uniqueEmail());
        QVERIFY(user.hasEmail());
        // A forced read goes to users/user and must carry the signed-in user's id header.
        QVERIFY(QCoro::waitFor(station.users->getUser(true)).isSuccess());
        const auto reads = station.requests(QStringLiteral("GET"), QStringLiteral("users/user"));
        QCOMPARE(reads.size(), 1);
        QCOMPARE(Station::header(reads.first(), "x-user-uuid"), user.appUserUUID);
        // Sign-in subscribes the group topic and two development topics, in this order.
        QCOMPARE(station.push->topics(),
            (QStringList { user.groupUUID, QStringLiteral("development-all"), QStringLiteral("development-premium") }));
    }

    void groupIdWithoutStoredUserFails()
    {
        Station station(*m_backend);
        // With nothing stored, the group id lookup fails with NoGroupIdFoundException in
        // particular.
        const auto groupId = QCoro::waitFor(station.users->getGroupId());
        QVERIFY(!groupId.isSuccess());
        QVERIFY(dynamic_cast<const NoGroupIdFoundException*>(groupId.exception().get()));
    }

    // Every read from a cache answers all of it, however often it is read (a cache handed out by
    // move answers once, then empty).
    void loadsAreCachedUntilForced()
    {
        Station station(*m_backend);
        const UserResponse user = station.signIn(uniqueEmail());
        station.createSubject(user.groupUUID, QStringLiteral("Ada"));
        // Six rounds with only the fourth forced: devices and subjects reach the backend on rounds
        // one and four, two requests each, while the cached rounds must still return the full
        // data.
        for (bool force : { false, false, false, true, false, false }) {
            const auto devices = QCoro::waitFor(station.devices->getDevices(user.groupUUID, force));
            QVERIFY(devices.isSuccess());
            QCOMPARE(devices.value()->size(), 1);
            const auto subjects = QCoro::waitFor(station.subjects->getSubjects(user.groupUUID, force));
            QVERIFY(subjects.isSuccess());
            QCOMPARE(names(*subjects.value()), QStringList { QStringLiteral("Ada") });
            const auto signedIn = QCoro::waitFor(station.users->getUser(false));
            QVERIFY(signedIn.isSuccess());
            QCOMPARE(signedIn.value()->email, user.email);
            QCOMPARE(signedIn.value()->groupUUID, user.groupUUID);
        }
        QCOMPARE(station.requests(QStringLiteral("GET"), QStringLiteral("/devices")).size(), 2);
        QCOMPARE(station.requests(QStringLiteral("GET"), QStringLiteral("/subjects")).size(), 2);
    }

    void subjectsSortWithoutCombiningAccentsAndNameTheUnnamed()
    {
        Station station(*m_backend);
        // The name the registry supplies for a subject created with an empty name.
        ServiceRegistry::instance().setProperty(QStringLiteral("Baby"), RegistryProperty::defaultSubject);
        const UserResponse user = station.signIn(uniqueEmail());
        // The same visible name, once as one precomposed code point and once as E followed by a
        // combining accent.
        const QString precomposed = QStringLiteral("\u00C9mile");
        const QString combining = QStringLiteral("E\u0301mile");
        for (const QString& name : { QStringLiteral("Zoe"), precomposed, combining, QStringLiteral("Ebba"), QString(),
                 QStringLiteral("Adam") })
            station.createSubject(user.groupUUID, name);
        const auto subjects = QCoro::waitFor(station.subjects->getSubjects(user.groupUUID, true));
        QVERIFY2(subjects.isSuccess(), qPrintable(subjects.exceptionText()));
        // Ordered by code units without normalizing: the unnamed subject sorts as Baby, the
        // combining form after Ebba, and the precomposed form after Zoe.
        QCOMPARE(names(*subjects.value()),
            (QStringList { QStringLiteral("Adam"), QStringLiteral("Baby"), QStringLiteral("Ebba"), combining,
                QStringLiteral("Zoe"), precomposed }));
    }

    void subjectStateAndDeletability()
    {
        Station station(*m_backend);
        const UserResponse user = station.signIn(uniqueEmail());
        const QString first = station.createSubject(user.groupUUID, QStringLiteral("Ada"));
        auto discovery = std::make_shared<FakeDiscovery>();
        GetSubjectsWithStateUseCase useCase(station.users, station.subjects, discovery);

        // A sole subject cannot be deleted and, with no device online, is not active.
        auto alone = QCoro::waitFor(useCase.execute(true));
        QVERIFY2(alone.isSuccess(), qPrintable(alone.exceptionText()));
        QCOMPARE(alone.value()->size(), 1);
        QVERIFY(!alone.value()->first().canBeDeleted);
        QVERIFY(!alone.value()->first().active);

        const QString second = station.createSubject(user.groupUUID, QStringLiteral("Ben"));
        // A slave device online whose subject ids hold the first subject, which makes that subject
        // watched.
        discovery->online.append(DiscoveryDevice { QStringLiteral("unit-1"), DeviceRole::slave, { first },
            QStringLiteral("Nursery phone"), true, std::nullopt, true });
        const auto both = QCoro::waitFor(useCase.execute(true));
        QVERIFY(both.isSuccess());
        // Index 0 is the first subject, as the id check confirms.
        const SubjectWithState watched = both.value()->at(0);
        const SubjectWithState free = both.value()->at(1);
        QCOMPARE(watched.id, first);
        // Being watched makes a subject active and not deletable; the other subject, once a second
        // one exists, can be deleted.
        QVERIFY(watched.active && !watched.canBeDeleted && watched.isPlaybackActive);
        QCOMPARE(watched.slaveDeviceName, std::optional<QString>(QStringLiteral("Nursery phone")));
        QCOMPARE(free.id, second);
        QVERIFY(!free.active && free.canBeDeleted);
        // The form round-trips through its JSON text.
        QCOMPARE(SubjectWithState::fromJson(QString::fromUtf8(watched.toJson())), watched);
    }

    void newSubjectWithPictureIsCreatedThenUploaded()
    {
        Station station(*m_backend);
        const UserResponse user = station.signIn(uniqueEmail());
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("face.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A small real PNG on disk as the avatar source.
        QVERIFY(image.save(picture));
        auto cache = std::make_shared<NetworkImageCache>();
        SaveSubjectUseCase save(station.users, station.subjects, cache);

        SaveSubjectInput input;
        input.name = QStringLiteral("Cleo");
        input.avatarType = AvatarType::customizable;
        input.imagePath = picture;
        const auto saved = QCoro::waitFor(save.execute(input));
        QVERIFY2(saved.isSuccess(), qPrintable(saved.exceptionText()));

        // One create request, then one multipart upload to images/<id> whose first part is named
        // file.
        const auto created = station.requests(QStringLiteral("POST"), QStringLiteral("/subjects"));
        QCOMPARE(created.size(), 1);
        const auto subjects = QCoro::waitFor(station.subjects->getSubjects(user.groupUUID, true));
        QCOMPARE(subjects.value()->size(), 1);
        const QString id = subjects.value()->first().uuid;
        const auto uploads = station.requests(QStringLiteral("POST"), QStringLiteral("images/") + id);
        QCOMPARE(uploads.size(), 1);
        const QJsonArray parts
            = uploads.first().value(QStringLiteral("body")).toObject().value(QStringLiteral("multipart")).toArray();
        QCOMPARE(parts.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("file"));

        // Replacing the picture evicts the old one from the image cache.
        const QString url = getCustomAvatarUrl(id);
        // A stale cache entry under the avatar URL; saving again with subjectId and avatarUrl set
        // must evict it and upload a second time.
        cache->insert(url, QByteArray("old"));
        input.subjectId = id;
        input.avatarUrl = url;
        QVERIFY(QCoro::waitFor(save.execute(input)).isSuccess());
        QVERIFY(!cache->find(url));
        QCOMPARE(station.requests(QStringLiteral("POST"), QStringLiteral("images/") + id).size(), 2);
    }

    void overlappingFirstCallsRegisterOneDevice()
    {
        Station station(*m_backend);
        // Both tasks are created before either is awaited, so the calls overlap; they must share
        // one registration, giving the same id and a single POST to v1/devices.
        auto first = station.devices->getDeviceId();
        auto second = station.devices->getDeviceId();
        const auto a = QCoro::waitFor(std::move(first));
        const auto b = QCoro::waitFor(std::move(second));
        QVERIFY2(a.isSuccess() && b.isSuccess(), qPrintable(a.exceptionText() + b.exceptionText()));
        QCOMPARE(*a.value(), *b.value());
        QCOMPARE(station.requests(QStringLiteral("POST"), QStringLiteral("v1/devices")).size(), 1);
        // The id is in the registry at once and reaches the store later, hence QTRY_COMPARE.
        QCOMPARE(ServiceRegistry::instance().getProperty<QString>(RegistryProperty::deviceId), a.value());
        QTRY_COMPARE(station.http->get(PreferenceKeys::deviceId), a.value());
    }

    // A backend of its own, because these cases stop it.
    void settingsComeFromTheStoredCopyWhileTheBackendIsDown()
    {
        DevBackendProcess backend;
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        Station station(backend);
        // The first read fetches from the backend and stores the settings; QTRY waits for that
        // write.
        ServerSettingsRepositoryImpl online(station.http->client, station.http->store);
        const auto fetched = QCoro::waitFor(online.getSettings());
        QVERIFY2(fetched.isSuccess(), qPrintable(fetched.exceptionText()));
        QTRY_VERIFY(station.http->get(PreferenceKeys::serverSettings).has_value());
        QVERIFY(backend.stop());

        // A new repository over the same store, with the backend stopped, answers from the stored
        // copy, which equals what was fetched.
        ServerSettingsRepositoryImpl offline(station.http->client, station.http->store);
        const auto stored = QCoro::waitFor(offline.getSettings());
        QVERIFY2(stored.isSuccess(), qPrintable(stored.exceptionText()));
        QCOMPARE(**stored.value(), **fetched.value());
        // The copy of this run is held, read after read: no second request, even with the backend
        // gone.
        for (int read = 0; read < 3; ++read)
            QCOMPARE(QCoro::waitFor(online.getSettings()).value(), fetched.value());
    }

    void signingOutWhileTheBackendIsDownStillSignsOut()
    {
        DevBackendProcess backend;
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        Station station(backend);
        const UserResponse user = station.signIn(QStringLiteral("leaving@example.org"));
        QVERIFY(QCoro::waitFor(station.subjects->getSubjects(user.groupUUID, false)).isSuccess());
        // The backend is stopped after a successful subjects read, so logout's requests cannot
        // reach it.
        QVERIFY(backend.stop());

        LogoutUseCase logout(station.devices, station.users,
            std::make_shared<DesktopGoogleSignInHelper>(DesktopGoogleSignInHelper::Settings {}, QSslConfiguration()),
            std::make_shared<DeviceDiscovererImpl>(), station.cleanData, station.signInState);
        // Logout still succeeds, and the stored user, access token, device id and push topics are
        // all gone.
        QVERIFY(QCoro::waitFor(logout.execute()).isSuccess());
        const auto stored = QCoro::waitFor(station.storage->getUser());
        QVERIFY(stored.isSuccess() && !stored.value()->has_value());
        QVERIFY(!station.http->get(PreferenceKeys::accessToken));
        QVERIFY(!station.http->get(PreferenceKeys::deviceId));
        QVERIFY(station.push->topics().isEmpty());
        // Nothing of the session stays in memory either.
        QVERIFY(!QCoro::waitFor(station.users->getUser(false)).isSuccess());
    }
};

// Runs without a GUI application object; the tests only need the event loop.
QTEST_GUILESS_MAIN(RepositoriesTest)
#include "RepositoriesTest.moc"
