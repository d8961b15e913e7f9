/*
 * Tests the monitoring view models against fake repositories, a FakeMqttProvider and a captured
 * log. The pure helpers are checked first: duration texts and status texts. Then come the master
 * view model's screen state and subject list, and the per-subject view model with the session it
 * owns. Each test begins in init, which empties the service registry, registers an English
 * localization scope and builds new fakes that all record into one CallLog, so tests can assert on
 * steps such as "getDevices group-1 fresh". The provider is connected before any view model
 * exists, and each view model a test builds with new is ended through dispose.
 */
#include "FakeMqttProvider.h"
#include "FakeRepositories.h"
#include "LogCapture.h"
#include "TestMedia.h"

#include "backend/push/NotificationsService.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/ServiceRegistry.h"
#include "features/monitoring/MasterViewmodel.h"
#include "features/monitoring/StatusText.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/TimeFormatting.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationScope.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds an ApiSubject whose third field is always "BOY"; the default name lets subject("a",
// "Adele") differ from subject("a") only by its name when lists are compared.
ApiSubject subject(const char* uuid, const char* name = "Ada")
{
    return ApiSubject { QLatin1String(uuid), QLatin1String(name), QStringLiteral("BOY") };
}

// Reduces a ScreenState to one comparable string: three subjects with the second selected gives
// "single b +others", and no subjects gives "grid []".
QString describe(const ScreenState& state)
{
    if (state.isSingle())
        return QStringLiteral("single %1%2").arg(state.subject->uuid, state.hasOtherSubjects ? QStringLiteral(" +others") : QString());
    // In grid form only the uuids are kept, in list order, so a reordered list gives a different
    // string.
    QStringList ids;
    for (const ApiSubject& each : state.subjects)
        ids.append(each.uuid);
    return QStringLiteral("grid [%1]").arg(ids.join(QLatin1Char(',')));
}

// A device record for the given uuid whose capabilities JSON lists a back camera and a front
// camera and sets isAudioAnalysisSupported; the save-mode test relies on both for canSwitchCamera
// and isAudioAnalysisSupported.
DeviceResponse unitRecord(const char* uuid)
{
    DeviceResponse device;
    device.uuid = QLatin1String(uuid);
    device.capabilities = QStringLiteral(
        R"({"cameras":[{"id":"0","orientation":"back","torch":"on"},{"id":"1","orientation":"front","torch":"off"}],)"
        R"("codecs":["VP8"],"isMotionDetectionSupported":true,"isMotionRecordingSupported":false,)"
        R"("isMotionSirenSupported":false,"isPlaybackSupported":false,"isAudioAnalysisSupported":true})");
    return device;
}

} // namespace

// The monitoring view models on fakes: the time and status texts, the screen state, the unit's
// save modes, and the parent's switches as the session answers them.
class MonitoringViewModelsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LogCapture> m_logs;
    // One log shared by every fake: the fakes append the calls they serve to steps, and a name
    // listed in failing makes that call fail.
    CallLog m_calls;
    std::shared_ptr<FakeMqttProvider> m_provider;
    std::shared_ptr<FakeUserRepository> m_users;
    std::shared_ptr<FakeSubjectsRepository> m_subjects;
    std::shared_ptr<FakeDeviceRepository> m_devices;
    std::shared_ptr<FakeDeviceDiscoverer> m_discoverer;
    std::shared_ptr<FakeMqttSettingsRepository> m_mqttSettings;
    std::shared_ptr<NotificationsService> m_notifications;
    std::shared_ptr<PreferenceStore> m_preferences;

    // The members follow the order of SubjectViewmodel::Services. The messenger factory captures
    // the provider pointer by value, so every session built from these services publishes to and
    // hears from the same FakeMqttProvider.
    SubjectViewmodel::Services subjectServices()
    {
        // A new FakeSubjectNotificationsRepository is made per call, but it still records into the
        // shared m_calls.
        return { m_users, m_mqttSettings, m_discoverer, m_devices,
            std::make_shared<FakeSubjectNotificationsRepository>(m_calls), m_preferences,
            [provider = m_provider](const MqttSettings& settings) { return Messenger::make(settings, provider); }, nullptr };
    }
    MasterViewmodel::Services masterServices()
    {
        // Same order as MasterViewmodel::Services; m_subjects is what the master refetches when a
        // subjectChanged message is published.
        return { m_preferences, m_users, m_subjects, m_discoverer, m_notifications };
    }
    // A unit of subject "s1" that discovery lists with this core version (none: not listed).
    void unitOnline(const char* coreVersion)
    {
        DiscoveryDevice unit;
        unit.deviceId = QStringLiteral("unit-1");
        unit.role = DeviceRole::slave;
        unit.subjectIds = { QStringLiteral("s1") };
        // An empty string leaves coreVersion unset, which is how the "no version" row gets a
        // listed unit without any version.
        if (coreVersion[0])
            unit.coreVersion = QLatin1String(coreVersion);
        // Replaces the whole discovery list, so exactly one unit, "unit-1", is listed for subject
        // "s1".
        m_discoverer->units = { unit };
    }

private Q_SLOTS:
    void initTestCase() { TestMedia::use(); }
    void init()
    {
        // Emptied before anything registers, so each test starts with only the localization scope
        // registered below.
        ServiceRegistry::instance().reset();
        m_logs = std::make_unique<LogCapture>();
        // Only "en" is offered, and the status texts below are compared against English strings
        // such as "Awake".
        ServiceRegistry::instance().registerSingletonSafe(std::make_shared<LocalizationScope>(QStringList { QStringLiteral("en") }));
        m_dir = std::make_unique<QTemporaryDir>();
        // Cleared before the fakes are built, so neither steps nor failing names carry over from
        // the previous test.
        m_calls = {};
        m_provider = std::make_shared<FakeMqttProvider>();
        // Connected before any view model is built, so controls sent during a test are accepted by
        // the provider.
        m_provider->setState(BrokerConnectionState::connected);
        m_users = std::make_shared<FakeUserRepository>(m_calls);
        m_subjects = std::make_shared<FakeSubjectsRepository>(m_calls);
        m_devices = std::make_shared<FakeDeviceRepository>(m_calls);
        m_discoverer = std::make_shared<FakeDeviceDiscoverer>(m_calls);
        m_mqttSettings = std::make_shared<FakeMqttSettingsRepository>(m_calls);
        MqttSettings settings;
        settings.deviceId = QStringLiteral("station");
        settings.groupId = QStringLiteral("group-1");
        // "group-1" reappears in the expected topics ("wimsy3/group-1/s1/...") and in the recorded
        // steps ("getSubjects group-1 fresh").
        m_mqttSettings->settings = settings;
        m_notifications = std::make_shared<NotificationsService>();
        // Settings and secrets files live in a temporary directory that is created again for each
        // test, so no stored preference crosses tests.
        m_preferences = std::make_shared<PreferenceStore>(m_dir->filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(m_dir->filePath(QStringLiteral("secrets.json"))));
    }
    void cleanup()
    {
        ServiceRegistry::instance().reset();
    }

    // Hours are not wrapped at a day: 360000 s is 100 h, giving "100:00:00". The hours-minutes
    // form drops seconds without rounding: 59 gives "00:00", and 3725 (1 h 2 min 5 s) gives
    // "01:02".
    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("hoursMinutes");
        QTest::newRow("zero") << qint64(0) << "00:00:00" << "00:00";
        QTest::newRow("a minute short") << qint64(59) << "00:00:59" << "00:00";
        QTest::newRow("an hour and a bit") << qint64(3725) << "01:02:05" << "01:02";
        QTest::newRow("past a day, not wrapped") << qint64(360000) << "100:00:00" << "100:00";
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, full);
        QFETCH(QString, hoursMinutes);
        QCOMPARE(formatDuration(seconds), full);
        QCOMPARE(formatDurationHoursMinutes(seconds), hoursMinutes);
    }

    // Whenever the connection is connecting or disconnected, the text ignores the activity.
    // Connected gives "Awake" or "Sleeping", and connected with an unknown activity falls back to
    // "Disconnected".
    void statusTexts_data()
    {
        QTest::addColumn<ConnectionStatus>("connection");
        QTest::addColumn<ActiveState>("activity");
        QTest::addColumn<QString>("text");
        const QList<ActiveState> activities { ActiveState::active, ActiveState::inactive, ActiveState::unknown };
        for (const ActiveState activity : activities) {
            // The enumerator's name from QVariant keeps each generated row label distinct.
            const QString name = QVariant::fromValue(activity).toString();
            QTest::addRow("connecting, %s", qPrintable(name)) << ConnectionStatus::connecting << activity << "Connecting";
            QTest::addRow("disconnected, %s", qPrintable(name))
                << ConnectionStatus::disconnected << activity << "Disconnected";
        }
        QTest::newRow("connected, awake") << ConnectionStatus::connected << ActiveState::active << "Awake";
        QTest::newRow("connected, sleeping") << ConnectionStatus::connected << ActiveState::inactive << "Sleeping";
        QTest::newRow("connected, unknown") << ConnectionStatus::connected << ActiveState::unknown << "Disconnected";
    }
    void statusTexts()
    {
        QFETCH(ConnectionStatus, connection);
        QFETCH(ActiveState, activity);
        QFETCH(QString, text);
        QCOMPARE(getStatusText(*AppLocalizations::of(), connection, activity), text);
    }

    // A selected index of -1 selects nothing. A single subject is shown full screen whether or not
    // it was selected.
    void screenStates_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("state");
        QTest::newRow("none") << 0 << -1 << "grid []";
        QTest::newRow("one, none selected") << 1 << -1 << "single a";
        QTest::newRow("one, selected") << 1 << 0 << "single a";
        QTest::newRow("three, none selected") << 3 << -1 << "grid [a,b,c]";
        QTest::newRow("three, second selected") << 3 << 1 << "single b +others";
    }
    void screenStates()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(QString, state);
        const QList<ApiSubject> all { subject("a"), subject("b"), subject("c") };
        // mid(0, count) takes the first count subjects, so count 0 gives an empty master.
        MasterViewmodel master(all.mid(0, count), masterServices());
        QSignalSpy changed(&master, &MasterViewmodel::screenStateChanged);
        master.selectSubjectAt(selected);
        QCOMPARE(describe(master.screenState()), state);
        QCOMPARE(master.subjectCount(), count);
        master.deselectSubject();
        // After deselecting, a single subject stays full screen, and any other count returns to
        // the grid of all its subjects.
        QCOMPARE(describe(master.screenState()), count == 1 ? QStringLiteral("single a") : describe(ScreenState::subjectsGrid(all.mid(0, count))));
        // screenStateChanged fires once for the selection and once for the deselection whenever
        // the index is valid, even for one subject, where the visible state never changes. With
        // -1, neither call emits.
        QCOMPARE(changed.count(), selected >= 0 ? 2 : 0);
    }

    void selectingAnUnknownSubjectChangesNothing()
    {
        MasterViewmodel master({ subject("a"), subject("b") }, masterServices());
        // Selecting by id returns whether the id was found. An unknown id returns false, keeps "b"
        // selected and writes the id to the log.
        QVERIFY(master.selectSubjectWithId(QStringLiteral("b")));
        QVERIFY(!master.selectSubjectWithId(QStringLiteral("zz")));
        QCOMPARE(master.selectedSubject()->uuid, QStringLiteral("b"));
        QVERIFY(m_logs->contains(QStringLiteral("zz")));
    }

    // Removing the subject shown full screen leaves the other one full screen.
    void removingTheSelectedSubject()
    {
        // "a" is selected first, so its removal starts from a single state.
        MasterViewmodel master({ subject("a"), subject("b") }, masterServices());
        master.selectSubjectWithId(QStringLiteral("a"));
        master.removeSubject(QStringLiteral("a"));
        QCOMPARE(describe(master.screenState()), QStringLiteral("single b"));
    }

    // A refusal is shown every time, and nothing after the screen's view model is disposed.
    void refusalsReachTheScreenUntilDisposed()
    {
        // Building the master installs a rejection callback on the discoverer, which the next
        // check relies on.
        auto* master = new MasterViewmodel({ subject("a") }, masterServices());
        QSignalSpy rejected(master, &MasterViewmodel::rejectedMonitoring);
        QVERIFY(m_discoverer->rejectionCallback);
        // The same reason is delivered twice and both reach the screen, so repeated refusals are
        // not merged. The signal's argument turns into the enumerator's name.
        m_discoverer->rejectionCallback(MonitoringRejectionReason::inBackground);
        m_discoverer->rejectionCallback(MonitoringRejectionReason::inBackground);
        QCOMPARE(rejected.count(), 2);
        QCOMPARE(rejected.first().first().toString(), QStringLiteral("inBackground"));
        master->dispose();
        // dispose clears the discoverer's callback, so a later refusal has no receiver.
        QVERIFY(!m_discoverer->rejectionCallback);
    }

    // "1.1.0", "1.2" and "2" support save modes, while "1.0.12", "1.1" and a missing version do
    // not. The two-part "1.1" is unsupported even though the three-part "1.1.0" is supported.
    void saveModesFollowTheUnitsVersion_data()
    {
        QTest::addColumn<QString>("coreVersion");
        QTest::addColumn<bool>("supported");
        QTest::newRow("1.1.0") << "1.1.0" << true;
        QTest::newRow("1.2") << "1.2" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("1.0.12") << "1.0.12" << false;
        QTest::newRow("1.1") << "1.1" << false;
        QTest::newRow("no version") << "" << false;
    }
    void saveModesFollowTheUnitsVersion()
    {
        QFETCH(QString, coreVersion);
        QFETCH(bool, supported);
        // An empty version becomes "", which unitOnline reads as no version.
        unitOnline(qPrintable(coreVersion));
        // The unit was paired after the list was cached: only a fresh list has it.
        m_devices->devices = QList<DeviceResponse> {};
        m_devices->freshDevices = QList<DeviceResponse> { unitRecord("unit-1") };
        // The session starts asynchronously, so the test waits until its settings are loaded
        // before delivering any report.
        auto* model = new SubjectViewmodel(QStringLiteral("s1"), subjectServices());
        MasterSubject& session = *model->masterSubject();
        QTRY_VERIFY(session.settings().has_value());
        // A battery report sent by "unit-1" is how the session learns the slave device id. The
        // capabilities are fetched after that, hence the wait before they are read.
        m_provider->deliver(QStringLiteral("wimsy3/group-1/s1/status/battery"), QStringLiteral("unit-1"),
            QStringLiteral("status"), QStringLiteral("battery"), QStringLiteral(R"({"level":50,"state":"full"})"));
        QCOMPARE(session.slaveDeviceId(), std::optional(QStringLiteral("unit-1")));
        QTRY_VERIFY(session.capabilities().has_value());
        QCOMPARE(session.supportsSaveMode(), supported);
        QVERIFY(session.canSwitchCamera());
        QVERIFY(session.capabilities()->isAudioAnalysisSupported);
        // The unit appears only in freshDevices, so capabilities can only come from a fresh fetch,
        // and the recorded step proves one was made.
        QVERIFY(m_calls.steps.contains(QStringLiteral("getDevices group-1 fresh")));
        model->dispose();
    }

    // Algorithm of the switches: each flag follows what the session took.
    void switchesFollowTheSession()
    {
        auto* model = new SubjectViewmodel(QStringLiteral("s1"), subjectServices());
        MasterSubject& session = *model->masterSubject();
        QTRY_VERIFY(session.settings().has_value());

        // Muting takes listening off the list of what a connection restores.
        model->switchMute(true);
        QVERIFY(model->muted());
        QVERIFY(!session.pendingListen());

        model->switchTalk(true);
        model->switchTalkWithVideoOn(true);
        QVERIFY(model->talkOn() && model->talkWithVideoOn());
        // Switching talk off also switches talk with video off and clears the pending send-video
        // flag, though only talk was switched off.
        model->switchTalk(false);
        QVERIFY(!model->talkOn());
        QVERIFY(!model->talkWithVideoOn());
        QVERIFY(!session.pendingSendVideo());

        // Talk with video does not switch talk on; refused while another station talks with video.
        m_provider->deliver(QStringLiteral("wimsy3/group-1/s1/status/speak"), QStringLiteral("unit-1"),
            QStringLiteral("status"), QStringLiteral("speak"), QStringLiteral(R"({"isActive":true,"deviceId":"other"})"));
        model->switchTalkWithVideoOn(true);
        QVERIFY(!model->talkWithVideoOn());
        QVERIFY(!model->talkOn());

        // Turning the torch on publishes full brightness, a value of 100, on the subject's torch
        // control topic.
        model->switchTorch(true);
        QCOMPARE(m_provider->published.last().topic, QStringLiteral("wimsy3/group-1/s1/control/torch"));
        QVERIFY(m_provider->published.last().bytes.contains(R"("data":{"value":100})"));
        // Turning video on marks watching video as pending. Only the first flag of the video state
        // is set afterwards.
        model->switchVideoOn(true);
        QVERIFY(model->videoOn());
        QVERIFY(session.pendingWatchVideo());
        QCOMPARE(model->videoState(), (VideoState { true, false, false }));
        model->dispose();
    }

    // A start that fails is logged; the subject stays "Connecting".
    void failingStartIsLogged()
    {
        // Listing "getGroupId" in failing makes that fake call fail, so the session never starts.
        m_calls.failing << QStringLiteral("getGroupId");
        auto* model = new SubjectViewmodel(QStringLiteral("s1"), subjectServices());
        // The log line is written asynchronously, so the test retries until the prefix appears.
        QTRY_VERIFY(m_logs->contains(QStringLiteral("Unable to start monitoring: ")));
        QCOMPARE(model->statusText(), QStringLiteral("Connecting"));
        model->dispose();
    }

    // Registered under its subject id while watched; disposing takes it out.
    void registrationEndsWithDisposal()
    {
        // Only one view model per subject id can be registered: the second one for "s1" is
        // refused, and lookups keep returning the first.
        auto* model = new SubjectViewmodel(QStringLiteral("s1"), subjectServices());
        QVERIFY(model->registerInRegistry());
        auto* second = new SubjectViewmodel(QStringLiteral("s1"), subjectServices());
        QVERIFY(!second->registerInRegistry());
        QCOMPARE(SubjectViewmodel::registered(QStringLiteral("s1")), model);
        model->dispose();
        QVERIFY(!SubjectViewmodel::registered(QStringLiteral("s1")));
        // Disposal unregisters at once, but the unsubscribe step is recorded later, hence the
        // retry.
        QTRY_VERIFY(m_calls.steps.contains(QStringLiteral("unsubscribe s1")));
        second->dispose();
    }

    // A subject deleted from the account leaves monitoring with its view model; a renamed one
    // shows its new name.
    void subjectChangesReachTheWatchedList()
    {
        // "b" is registered and then dropped from the account. Its view model must leave the
        // registry and be destroyed, which the QPointer observes by becoming null.
        auto* gone = new SubjectViewmodel(QStringLiteral("b"), subjectServices());
        QVERIFY(gone->registerInRegistry());
        QPointer<SubjectViewmodel> watchGone(gone);
        MasterViewmodel master({ subject("a"), subject("b") }, masterServices());
        // The refetched account renames "a" and drops "b". It also has "c", which is not added
        // because it was never watched.
        m_subjects->subjects = QList<ApiSubject> { subject("a", "Adele"), subject("c") };
        m_notifications->publish(FcmMessage::subjectChanged());
        // The subject list is reloaded asynchronously after the published message, then compared
        // by value, name included.
        QTRY_COMPARE(master.currentSubjects(), QList<ApiSubject> { subject("a", "Adele") });
        QVERIFY(m_calls.steps.contains(QStringLiteral("getSubjects group-1 fresh")));
        QVERIFY(!SubjectViewmodel::registered(QStringLiteral("b")));
        QTRY_VERIFY(watchGone.isNull());

        m_notifications->publish(FcmMessage::groupChanged());
        // A groupChanged message leads to a user fetch, recorded as the "getUser" step.
        QTRY_VERIFY(m_calls.steps.contains(QStringLiteral("getUser")));

        // Adding: one the account has, one it does not.
        auto* missing = new SubjectViewmodel(QStringLiteral("zz"), subjectServices());
        missing->registerInRegistry();
        // "c" is in the account and is added, giving a count of 2. "zz" is not, so its registered
        // view model is taken out of the registry.
        master.addSubjects({ QStringLiteral("c"), QStringLiteral("zz") });
        QTRY_COMPARE(master.subjectCount(), 2);
        QTRY_VERIFY(!SubjectViewmodel::registered(QStringLiteral("zz")));
    }
};

// QTEST_MAIN builds the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MonitoringViewModelsTest)
#include "MonitoringViewModelsTest.moc"
