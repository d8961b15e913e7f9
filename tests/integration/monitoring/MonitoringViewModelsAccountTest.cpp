/*
 * Drives the monitoring view models end to end. initTestCase starts one broker and the development
 * backend for the whole run. Each init creates a fresh account named after the test function, two
 * subjects and two paired camera units, waits until discovery sees the second unit, and then
 * empties the backend's request log. Each test calls startMonitoring to build the subject and
 * master view models from the registry. It acts through their switches, or through messages that a
 * unit sends, and checks the outcome in the units' event logs, the backend's request log or the
 * view models' state. cleanup disposes every view model before the units and the station are
 * destroyed.
 */
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationServices.h"
#include "TestMedia.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/SubjectsRepository.h"
#include "features/monitoring/MasterViewmodel.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "media/PeerConnection.h"
#include "messaging/MqttProvider.h"

#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;
const QString kEmail = QStringLiteral("parent@example.org");

using Event = CameraUnitProcess::Event;

// True once the unit has logged a "received" event of this subtype whose data is exactly
// {"enable": enable}; data with any further key does not match.
bool unitReceived(CameraUnitProcess& unit, const char* subtype, bool enable)
{
    return unit.count([&](const Event& event) {
        return event.value("event", "") == "received" && event.value("subtype", "") == subtype
            && event.value("data", Event()) == Event { { "enable", enable } };
    }) > 0;
}

} // namespace

// The monitoring view models as the screen uses them, against the development backend over HTTPS,
// mosquitto over TLS and two camera units that joined the account with pairing codes, with real
// WebRTC media.
class MonitoringViewModelsAccountTest : public QObject {
    Q_OBJECT
private:
    MosquittoProcess m_broker;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationServices> m_station;
    std::unique_ptr<LogCapture> m_logs;
    QString m_groupId;
    QStringList m_subjectIds;
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;
    QStringList m_unitIds;
    MasterViewmodel* m_master = nullptr;
    QList<QPointer<SubjectViewmodel>> m_subjects;

    // As the monitoring screen starts: the master view model for the records, a registered subject
    // view model each.
    void startMonitoring()
    {
        // waitFor runs the event loop until the coroutine finishes, so the subject records are in
        // hand before any view model exists.
        const auto subjects = QCoro::waitFor(m_station->get<SubjectsRepository>().getSubjects(m_groupId, false));
        QVERIFY(subjects.isSuccess());
        for (const ApiSubject& subject : *subjects.value()) {
            auto* model = new SubjectViewmodel(subject.uuid, SubjectViewmodel::Services::fromRegistry());
            // The deleted-subject test later relies on this registration ending:
            // SubjectViewmodel::registered() turns false once the view model is gone.
            QVERIFY(model->registerInRegistry());
            m_subjects.append(model);
        }
        // The master view model is built from the same records after every subject view model
        // exists and is registered.
        m_master = new MasterViewmodel(*subjects.value(), MasterViewmodel::Services::fromRegistry());
    }
    SubjectViewmodel& subject(int index) { return *m_subjects.at(index); }
    bool connected(int index)
    {
        // The QPointer is checked first, so a subject view model that deleted itself reads as not
        // connected and is never dereferenced.
        return m_subjects.at(index) && subject(index).masterSubject()->connectionStatus() == ConnectionStatus::connected;
    }
    QList<QJsonObject> requests(const QString& method, const QString& pathEnd)
    {
        QList<QJsonObject> found;
        // Fetches the backend's whole request log on every call. init empties it, so only requests
        // made during the test are found.
        const QJsonArray all = m_account->control().get(m_backend->controlUrl(QStringLiteral("requests"))).json().array();
        for (const QJsonValue& entry : all) {
            const QJsonObject request = entry.toObject();
            if (request.value(QStringLiteral("method")).toString() == method
                && request.value(QStringLiteral("path")).toString().endsWith(pathEnd))
                found.append(request);
        }
        return found;
    }
    // Returns the largest talkback peak from index `from` onward, and the audioBuffers count of
    // the last such event. It returns {0, 0} when there is none. Passing the log size taken before
    // an action limits the result to events after that action.
    std::pair<double, int> talkback(CameraUnitProcess& unit, qsizetype from)
    {
        double peak = 0;
        int buffers = 0;
        const auto& events = unit.events();
        for (qsizetype i = from; i < events.size(); ++i) {
            if (events[i].value("event", "") == "talkback") {
                peak = std::max(peak, events[i].value("peak", 0.0));
                buffers = events[i].value("audioBuffers", 0);
            }
        }
        return { peak, buffers };
    }

private Q_SLOTS:
    // The broker starts first because the backend's options take its certificates. Both
    // environment variables are set before init creates any station services.
    void initTestCase()
    {
        TestMedia::use();
        QString error;
        QVERIFY2(m_broker.start(&error), qPrintable(error));
        DevBackendProcess::Options options;
        options.certificates = &m_broker.certificates();
        m_backend = std::make_unique<DevBackendProcess>(options);
        QVERIFY2(m_backend->start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_broker.caFile().toUtf8());
        qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
        m_account = std::make_unique<PairedAccount>(*m_backend, m_broker);
        QVERIFY(m_account->useBroker());
    }
    void init()
    {
        m_station = std::make_unique<StationServices>(m_backend->baseUrl().toString());
        m_logs = std::make_unique<LogCapture>();
        const QString email = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') + kEmail;
        m_account->createAccount(email);
        const auto user = m_station->signIn(email, QLatin1String(PairedAccount::kPassword));
        QVERIFY(user);
        m_groupId = user->groupUUID;
        m_subjectIds = { m_account->createSubject(m_groupId, QStringLiteral("Ada")),
            m_account->createSubject(m_groupId, QStringLiteral("Ben")) };
        const QString station = m_station->deviceId();
        for (int i = 0; i < 2; ++i) {
            QString unitId;
            // The first unit reports core version 1.2.0 and the second 1.0.12.
            // twoChildrenAreWatched expects save mode on the first only.
            m_units.push_back(m_account->pairUnit(station, m_groupId, m_subjectIds.at(i),
                QStringLiteral("Nursery %1").arg(i + 1), &unitId, { QStringLiteral("--core-version"), i == 0 ? QStringLiteral("1.2.0") : QStringLiteral("1.0.12") }));
            QVERIFY(!unitId.isEmpty());
            m_unitIds.append(unitId);
        }
        m_station->joinDiscovery(m_groupId);
        QTRY_VERIFY_WITH_TIMEOUT(m_station->get<DeviceDiscoverer>().getDevice(m_unitIds.at(1)).has_value(), kWaitMs);
        // Emptied after pairing and discovery, so that requests() sees only what the test itself
        // causes.
        m_account->control().remove(m_backend->controlUrl(QStringLiteral("requests")));
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            for (auto& unit : m_units)
                unit->printEvents();
            m_logs->print();
        }
        // std::as_const keeps the loop from detaching the list. Entries already deleted are null
        // and skipped.
        for (const auto& model : std::as_const(m_subjects)) {
            if (model)
                model->dispose();
        }
        m_subjects.clear();
        if (m_master)
            m_master->dispose();
        m_master = nullptr;
        // Gives the event loop time to process the disposals before the units and the station are
        // destroyed.
        QTest::qWait(100);
        m_units.clear();
        m_unitIds.clear();
        m_station.reset();
    }
    void cleanupTestCase()
    {
        QVERIFY(m_backend->stop());
        m_broker.stop();
    }

    // Two children connect; each unit's capabilities and save modes come from its record; the
    // counters run; the switches reach the units.
    void twoChildrenAreWatched()
    {
        startMonitoring();
        QTRY_VERIFY_WITH_TIMEOUT(connected(0) && connected(1), kWaitMs);
        MasterSubject& first = *subject(0).masterSubject();
        QTRY_VERIFY_WITH_TIMEOUT(first.capabilities().has_value(), kWaitMs);
        QCOMPARE(first.cameras()->size(), 2);
        QVERIFY(first.canSwitchCamera());
        QVERIFY(first.supportsSaveMode());
        QTRY_VERIFY_WITH_TIMEOUT(subject(1).masterSubject()->capabilities().has_value(), kWaitMs);
        QVERIFY(!subject(1).masterSubject()->supportsSaveMode());

        CameraUnitProcess& unit = *m_units.at(0);
        // Marks the log position so that only talkback after switching talk on counts. A peak
        // above 0.1 shows that the station's sound reached the unit.
        qsizetype before = unit.events().size();
        subject(0).switchTalk(true);
        QTRY_VERIFY_WITH_TIMEOUT(talkback(unit, before).first > 0.1, kWaitMs);
        subject(0).switchMute(true);
        QTRY_VERIFY_WITH_TIMEOUT(unitReceived(unit, "audio", false), kWaitMs);
        // The frame count is taken before video is switched on; at least 30 more frames must then
        // arrive.
        const int frames = first.remoteVideoFrames();
        subject(0).switchVideoOn(true);
        QTRY_VERIFY_WITH_TIMEOUT(unitReceived(unit, "video", true), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(first.remoteVideoFrames() > frames + 30, kWaitMs);
        subject(0).switchTalkWithVideoOn(true);
        QTRY_VERIFY_WITH_TIMEOUT(unitReceived(unit, "speakVideo", true), kWaitMs);
        subject(0).switchTalk(false);
        // Switching talk off clears talk-with-video at once, on the station side, before the unit
        // answers with speakVideo false.
        QVERIFY(!subject(0).talkWithVideoOn());
        QTRY_VERIFY_WITH_TIMEOUT(unitReceived(unit, "speakVideo", false), kWaitMs);

        // Another station talks to the second child with its picture: ours is refused.
        m_units.at(1)->send({ { "status", "speak" }, { "subject", m_subjectIds.at(1).toStdString() },
            { "data", { { "isActive", true }, { "deviceId", "another-station" } } } });
        // The unit reports that another station is speaking to the second child. Once the view
        // model shows that as active, the request for talk with video is refused straight away.
        QTRY_VERIFY_WITH_TIMEOUT(
            subject(1).masterSubject()->speak() && subject(1).masterSubject()->speak()->isActive, kWaitMs);
        subject(1).switchTalkWithVideoOn(true);
        QVERIFY(!subject(1).talkWithVideoOn());
    }

    // Ten seconds with a change of activity at the fourth (besides the unit's first report as it
    // connects): the monitoring time follows the clock, the activity time goes on across the change.
    // The clock starts with the view model; a tick may come up to a second late on a busy machine.
    void countersRunAcrossAChangeOfActivity()
    {
        startMonitoring();
        QElapsedTimer clock;
        clock.start();
        // Places the activity change about 4 s after the clock started.
        QTest::qWait(4000 - int(clock.elapsed()));
        m_units.at(0)->send({ { "status", "state" }, { "subject", m_subjectIds.at(0).toStdString() },
            { "data", { { "activity", "active" } } } });
        QTRY_COMPARE_WITH_TIMEOUT(subject(0).masterSubject()->activeState(), ActiveState::active, 3000);
        // Waits until about 10.6 s, leaving 600 ms for a late one-second tick.
        QTest::qWait(10000 - int(clock.elapsed()) + 600);
        // before and after bracket the two reads in whole clock seconds. At 10.6 s, before is 10,
        // so the monitoring time must be 9 or 10.
        const int before = int(clock.elapsed() / 1000);
        const int monitoring = subject(0).monitoringTime();
        const int activity = subject(0).activityTime();
        const int after = int(clock.elapsed() / 1000);
        QVERIFY2(monitoring >= before - 1 && monitoring <= after,
            qPrintable(QStringLiteral("monitoring %1 s, clock %2..%3 s").arg(monitoring).arg(before).arg(after)));
        // Activity time is allowed up to 2 s below monitoring time, because activity starts only
        // with the unit's first report, and it must reach 7 s.
        QVERIFY2(activity >= monitoring - 2 && activity <= monitoring,
            qPrintable(QStringLiteral("activity %1 s, monitoring %2 s").arg(activity).arg(monitoring)));
        QVERIFY(activity >= 7);
        // Ten seconds still shows as "00:00" in the minutes form.
        QCOMPARE(subject(0).monitoringTimeMinutes(), QStringLiteral("00:00"));
    }

    // A renamed child shows its new name and a deleted one leaves monitoring with its session; a
    // group change reloads the user; a refusal reaches the screen once, none after disposal.
    void accountChangesReachTheScreen()
    {
        startMonitoring();
        QTRY_VERIFY_WITH_TIMEOUT(connected(0) && connected(1), kWaitMs);
        // The second child's battery topic is subscribed before its deletion; afterwards it must
        // be unsubscribed.
        const QString statusTopic = QStringLiteral("wimsy3/%1/%2/status/battery").arg(m_groupId, m_subjectIds.at(1));
        QVERIFY(m_station->get<MqttProvider>().subscribedTopics().contains(statusTopic));

        // The bearer comes from the station's stored access token, so the edits act as the
        // signed-in parent.
        const auto bearer = TestHttpClient::bearer(*m_station->stored(QStringLiteral("accessToken")));
        const QByteArray renamed = QJsonDocument(QJsonObject { { QStringLiteral("name"), QStringLiteral("Adele") },
            { QStringLiteral("avatarType"), QStringLiteral("GIRL") } }).toJson();
        QCOMPARE(m_account->control().put(m_backend->apiUrl(QStringLiteral("subjects/") + m_subjectIds.at(0)), renamed, bearer).status, 200);
        QCOMPARE(m_account->control().remove(m_backend->apiUrl(QStringLiteral("subjects/") + m_subjectIds.at(1)), {}, bearer).status, 200);
        // Publishing subjectChanged locally triggers the reload that a push message would cause.
        m_station->get<NotificationsService>().publish(FcmMessage::subjectChanged());
        QTRY_COMPARE_WITH_TIMEOUT(m_master->subjectCount(), 1, kWaitMs);
        QCOMPARE(m_master->currentSubjects().first().name, QStringLiteral("Adele"));
        // The deleted child's view model deletes itself, which clears its QPointer.
        QTRY_VERIFY_WITH_TIMEOUT(m_subjects.at(1).isNull(), kWaitMs);
        QVERIFY(!SubjectViewmodel::registered(m_subjectIds.at(1)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_station->get<MqttProvider>().subscribedTopics().contains(statusTopic), kWaitMs);

        m_station->get<NotificationsService>().publish(FcmMessage::groupChanged());
        // A group change shows up as the backend receiving GET users/user.
        QTRY_VERIFY_WITH_TIMEOUT(!requests(QStringLiteral("GET"), QStringLiteral("users/user")).isEmpty(), kWaitMs);

        // The spy is attached before the refusing unit is paired, so that no refusal is missed.
        QSignalSpy rejected(m_master, &MasterViewmodel::rejectedMonitoring);
        auto refuse = m_account->pairUnit(m_station->deviceId(), m_groupId, m_subjectIds.at(0), QStringLiteral("Busy"),
            nullptr, { QStringLiteral("--reject-calls"), QStringLiteral("inBackground") });
        QVERIFY(refuse->waitForEvent("ready"));
        // The refusing unit is found among the at least three discovered devices by its name,
        // "Busy".
        QTRY_VERIFY_WITH_TIMEOUT(m_station->get<DeviceDiscoverer>().devices().size() >= 3, kWaitMs);
        QString busyId;
        for (const DiscoveryDevice& device : m_station->get<DeviceDiscoverer>().devices()) {
            if (device.deviceName == QLatin1String("Busy"))
                busyId = device.deviceId;
        }
        m_station->get<DeviceDiscoverer>().callToMonitor(m_subjectIds.at(0), busyId);
        QTRY_COMPARE_WITH_TIMEOUT(rejected.count(), 1, kWaitMs);
        QCOMPARE(rejected.first().first().toString(), QStringLiteral("inBackground"));
        m_master->dispose();
        m_master = nullptr;
        // After the master is disposed, the same call must not emit again. The 2 s wait lets any
        // refusal arrive.
        m_station->get<DeviceDiscoverer>().callToMonitor(m_subjectIds.at(0), busyId);
        QTest::qWait(2000);
        QCOMPARE(rejected.count(), 1);
    }

    // The probe's account mode: a station of its own signs in, watches both children through the
    // view models and reports them; a mute reaches the unit.
    void probeWatchesThroughTheViewModels()
    {
        QTemporaryDir home;
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("WIMSY_BASE_URL"), m_backend->baseUrl().toString());
        environment.insert(QStringLiteral("WIMSY_PROBE_PASSWORD"), QLatin1String(PairedAccount::kPassword));
        probe.setProcessEnvironment(environment);
        QList<nlohmann::ordered_json> events;
        QByteArray pending;
        // The probe writes one JSON object per line. A partial line stays in pending until its
        // newline arrives.
        connect(&probe, &QProcess::readyReadStandardOutput, this, [&] {
            pending += probe.readAllStandardOutput();
            qsizetype end = 0;
            while ((end = pending.indexOf('\n')) >= 0) {
                // With exceptions off, a line that is not valid JSON is appended as a discarded
                // value that matches none of the checks, instead of throwing.
                events.append(nlohmann::ordered_json::parse(pending.left(end).toStdString(), nullptr, false));
                pending.remove(0, end + 1);
            }
        });
        auto seen = [&](const std::function<bool(const nlohmann::ordered_json&)>& matches) {
            return std::any_of(events.cbegin(), events.cend(), matches);
        };
        const QString email = QStringLiteral("probeWatchesThroughTheViewModels-") + kEmail;
        probe.start(qEnvironmentVariable("WIMSY_BUILD_DIR") + QStringLiteral("/bin/wimsy-station-probe"),
            { QStringLiteral("--account"), email, QStringLiteral("--subject"), m_subjectIds.at(0), QStringLiteral("--subject"),
                m_subjectIds.at(1), QStringLiteral("--script"), QStringLiteral("--end-with-input") });
        QVERIFY(probe.waitForStarted());
        // The probe's grid screen must list both children before the per-subject checks.
        QTRY_VERIFY_WITH_TIMEOUT(seen([](const auto& event) {
            return event.value("event", "") == "screen" && event.value("kind", "") == "grid"
                && event["subjects"].size() == 2;
        }), kWaitMs);
        for (const QString& id : m_subjectIds) {
            QTRY_VERIFY_WITH_TIMEOUT(seen([&](const auto& event) {
                return event.value("event", "") == "viewModel" && event.value("subject", "") == id.toStdString()
                    && event.value("connectionStatus", "") == "connected";
            }), kWaitMs);
        }
        // Sends two commands: mute the first child, then select the second. The test then expects
        // a single-child screen that reports other subjects.
        probe.write(QByteArray("{\"subject\":\"") + m_subjectIds.at(0).toUtf8()
            + "\",\"call\":\"switchMute\",\"args\":[true]}\n{\"call\":\"selectSubjectWithId\",\"args\":[\""
            + m_subjectIds.at(1).toUtf8() + "\"]}\n");
        QTRY_VERIFY_WITH_TIMEOUT(unitReceived(*m_units.at(0), "audio", false), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(seen([&](const auto& event) {
            return event.value("event", "") == "screen" && event.value("kind", "") == "single"
                && event.value("subject", "") == m_subjectIds.at(1).toStdString() && event.value("hasOtherSubjects", false);
        }), kWaitMs);
        // Closing stdin ends the probe because of --end-with-input. It must exit with 0 after
        // reporting "disposed".
        probe.closeWriteChannel();
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY(seen([](const auto& event) { return event.value("event", "") == "disposed"; }));
    }
};

QTEST_MAIN(MonitoringViewModelsAccountTest)
#include "MonitoringViewModelsAccountTest.moc"
