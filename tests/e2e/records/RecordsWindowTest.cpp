/*
 * Tests the recordings dialog of a real station window against the backend, with a private D-Bus
 * session bus carrying a recording notification server. initTestCase starts the bus, the server,
 * the account stack and a PairedAccount that creates accounts, children ("subjects") and clips
 * through the backend's control URLs. Each test calls startWindow, which creates a fresh account
 * and a window whose setup callback points D-Bus at the private bus, optionally captures logs and
 * signs in, then reads the group id. The tests drive the dialog by clicking named items and check
 * the RecordsViewmodel behind it, the clipboard, the player's frames and, for notifications, the
 * path from a clip's push to a click that opens the player. cleanup after every test function or
 * data row tears the window down and prints the captured logs when it failed.
 */
#include "AccountStack.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "PrivateSessionBus.h"
#include "RecordingNotificationServer.h"
#include "StationWindow.h"

#include "backend/push/NotificationsService.h"
#include "backend/push/PushChannel.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/UserRepository.h"
#include "backend/storage/PreferenceKeys.h"
#include "features/records/RecordsViewmodel.h"
#include "logging/DatabaseHelper.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Ceiling in milliseconds for waits on the backend, pushes, notifications and playback.
constexpr int kWaitMs = 30000;

// Depth-first walk that appends every item with the given object name, root included, in tree
// order; a null root adds nothing.
void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    if (!root)
        return;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem* child : root->childItems())
        collect(child, name, found);
}

} // namespace

// The recordings dialog in the real window (xcb under Xvfb), with a stored session,
// against the development backend over HTTPS with clips of its sample video: opened from the home
// menu and by a click on a clip notification (a recording notification server on a private bus),
// the player showing frames, a new clip's push while it is open; screenshots in English and Arabic
// into build/screenshots/records/.
class RecordsWindowTest : public QObject {
    Q_OBJECT
private:
    // Started in initTestCase before anything uses its address; the notification server and each
    // window's callback connect to it.
    PrivateSessionBus m_bus;
    std::unique_ptr<RecordingNotificationServer> m_server;
    AccountStack m_stack;
    // Creates accounts, subjects and clips and gives control-endpoint access; built once the stack
    // is running, from its backend and broker.
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationWindow> m_window;
    std::unique_ptr<LogCapture> m_logs;
    // Set by startWindow; used as the group for new subjects and as the push topic in topicActive.
    QString m_groupId;

    // A window of a new installation on home, signed in to a new account by an earlier run (the
    // session stored). Without `captureLogs` the station's own logger (console, log database) stays.
    void startWindow(const QString& language, bool captureLogs = true)
    {
        const QString email = QString::fromLatin1(QTest::currentTestFunction()) + u'-'
            + QString::fromLatin1(QTest::currentDataTag()) + u"@example.org"_s;
        m_account->createAccount(email);
        const QString bus = m_bus.address();
        // The callback captures bus and email by value; it points D-Bus at the private bus,
        // creates the log capture when asked and signs in with the new account.
        m_window = std::make_unique<StationWindow>(
            m_stack.backend().baseUrl().toString(), language, [this, bus, email, captureLogs](PreferenceStore&) {
                qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
                if (captureLogs)
                    m_logs = std::make_unique<LogCapture>();
                auto& registry = ServiceRegistry::instance();
                const auto device = QCoro::waitFor(registry.get<DeviceRepository>().getDeviceId());
                const auto user = QCoro::waitFor(registry.get<UserRepository>().login(
                    device.value().value_or(QString()), email, QLatin1String(PairedAccount::kPassword)));
                // A failed sign-in is only logged; the /home wait below is what then fails the
                // test.
                if (!user.isSuccess())
                    qWarning("sign-in failed: %s", qPrintable(user.exceptionText()));
            });
        QTRY_COMPARE_WITH_TIMEOUT(m_window->router().location(), u"/home"_s, kWaitMs);
        QTRY_VERIFY(m_window->shows("parentUnitTile"));
        // Home must be shown and the root router no longer busy before the menu can be clicked.
        QTRY_VERIFY(!m_window->find("rootRouterView")->property("busy").toBool());
        const auto group = QCoro::waitFor(m_window->services.get<UserRepository>().getGroupId());
        QVERIFY(group.isSuccess());
        m_groupId = *group.value();
    }
    void stopWindow()
    {
        // Captured logs are printed only for a failed test; the window is destroyed before the
        // capture.
        if (QTest::currentTestFailed() && m_logs)
            m_logs->print(300);
        m_window.reset();
        m_logs.reset();
    }
    QJsonArray addClips(const QString& subjectId, int count, bool silent)
    {
        // createdAt lies (60 + count) seconds in the past, so 26 clips start 86 s ago; silent
        // clips are added without a notification.
        const QJsonObject body { { u"count"_s, count },
            { u"createdAt"_s, QDateTime::currentMSecsSinceEpoch() - (60 + count) * 1000 }, { u"silent"_s, silent } };
        // Returns the created clips from the control response; the tests read objectUuid from its
        // first element.
        return m_account->control()
            .post(m_stack.backend().controlUrl(u"subjects/%1/clips"_s.arg(subjectId)), QJsonDocument(body).toJson())
            .json()
            .array();
    }
    void openFromMenu()
    {
        m_window->click("homeMenuButton");
        QTRY_VERIFY(m_window->shows("homeMenu:records"));
        QVERIFY(m_window->find("homeMenu:records")->isEnabled());
        m_window->click("homeMenu:records");
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("recordsDialog"), kWaitMs);
        // The dialog's parent must also report opened, not just be visible, before clicks are sent
        // into it.
        QTRY_VERIFY(m_window->find("recordsDialog")->parent()->property("opened").toBool());
    }
    RecordsViewmodel* model()
    {
        QQuickItem* dialog = m_window->find("recordsDialog");
        // Null when the dialog is not shown or its parent's viewModel is not a RecordsViewmodel,
        // so callers can poll it safely.
        return dialog ? qobject_cast<RecordsViewmodel*>(dialog->parent()->property("viewModel").value<QObject*>())
                      : nullptr;
    }
    bool settled()
    {
        RecordsViewmodel* records = model();
        // Settled means no first load and no further page loading, so counts and pages are stable
        // when read.
        return records && !records->loading() && !records->isLoadingMore();
    }
    QList<QQuickItem*> items(const char* name)
    {
        QList<QQuickItem*> found;
        collect(m_window->window.contentItem(), QLatin1String(name), found);
        return found;
    }
    // Frames the open player's video output has shown since `counter` was attached.
    std::shared_ptr<int> countFrames()
    {
        // Shared so the counter outlives this function and is still updated by the connection;
        // with no output or sink it stays 0 and the waits on it time out.
        auto frames = std::make_shared<int>(0);
        QQuickItem* output = m_window->find("clipVideoOutput");
        if (!output)
            return frames;
        auto* sink = output->property("videoSink").value<QVideoSink*>();
        if (sink)
            connect(sink, &QVideoSink::videoFrameChanged, this, [frames](const QVideoFrame& frame) {
                if (frame.isValid())
                    ++*frames;
            });
        return frames;
    }
    // Looks up the channel registered with this FCM token and reports whether its subscription to
    // the group id is active; false when either is not found.
    bool topicActive(const QString& fcmToken)
    {
        const QJsonArray channels = m_account->control()
                                        .get(m_stack.backend().controlUrl(u"push_registrations"_s))
                                        .json()
                                        .object()
                                        .value(u"channels"_s)
                                        .toArray();
        for (const QJsonValue& channel : channels) {
            if (channel.toObject().value(u"fcmToken"_s).toString() != fcmToken)
                continue;
            for (const QJsonValue& each : channel.toObject().value(u"subscriptions"_s).toArray()) {
                if (each.toObject().value(u"topic"_s).toString() == m_groupId)
                    return each.toObject().value(u"active"_s).toBool();
            }
        }
        return false;
    }
    // No log record of the station's database holds one of the links' signatures.
    void logsHoldNoSignature(const QStringList& urls)
    {
        const auto rows
            = QCoro::waitFor(m_window->services.get<DatabaseHelper>().rawQuery(u"SELECT message FROM logs"_s));
        // An empty log table would make the check pass vacuously.
        QVERIFY(!rows.isEmpty());
        for (const QString& url : urls) {
            const QString signature = QUrlQuery(QUrl(url)).queryItemValue(u"signature"_s);
            // Every link must carry a signature, or the substring search below would prove
            // nothing.
            QVERIFY(!signature.isEmpty());
            for (const QVariantMap& row : rows)
                QVERIFY2(!row.value(u"message"_s).toString().contains(signature),
                    qPrintable(row.value(u"message"_s).toString().left(200)));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No D-Bus until the private bus is up; each window later points its process environment
        // at that bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        const QString busFailure = m_bus.start();
        QVERIFY2(busFailure.isEmpty(), qPrintable(busFailure));
        m_server = std::make_unique<RecordingNotificationServer>();
        const QString serverFailure = m_server->start(m_bus.address());
        QVERIFY2(serverFailure.isEmpty(), qPrintable(serverFailure));
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        m_stack.exportStationEnvironment();
        // Needs the running stack's backend and broker, so it is created last.
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
    }
    // Runs after each test function and each data row, so every row starts with a fresh window.
    void cleanup() { stopWindow(); }
    void cleanupTestCase() { QVERIFY(m_stack.stop()); }

    // From the home menu: nothing recorded yet, then two children's clips, ticks, the delete
    // question with the number of ticked clips, and the player; screenshots in both directions.
    void theDialogFromHome_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ar") << u"ar"_s;
    }
    void theDialogFromHome()
    {
        QFETCH(QString, language);
        startWindow(language);
        // Screenshot names get a per-language prefix, for example "records/ar-empty.png".
        const QString shots = u"records/"_s + language + u'-';

        openFromMenu();
        // A new account has no clips, so the empty screen is shown first.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("recordsEmpty") && settled(), kWaitMs);
        m_window->screenshot(shots + u"empty.png"_s);
        m_window->click("recordsEmptyBack");
        QTRY_VERIFY(!m_window->shows("recordsDialog"));

        const QString mia = m_account->createSubject(m_groupId, u"Mia"_s);
        const QString leo = m_account->createSubject(m_groupId, u"Leo"_s);
        // Silent clips, so no notification appears in this test.
        addClips(mia, 3, true);
        addClips(leo, 26, true);
        openFromMenu();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("recordsSubjects") && settled(), kWaitMs);
        QTRY_COMPARE(items("recordsSubjectRow").size(), 2);
        m_window->screenshot(shots + u"subjects.png"_s);

        // A row of the list picks its child: Leo's is the one that is not Mia's.
        QList<QQuickItem*> rows = items("recordsSubjectRow");
        const QVariantList counts = model()->property("videoCounts").toList();
        // The rows follow the order of videoCounts, so Leo's row is the one whose entry holds
        // Leo's uuid.
        const int leoIndex = counts.at(0).toMap().value(u"uuid"_s).toString() == leo ? 0 : 1;
        m_window->click(rows[leoIndex]);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("recordsVideos") && settled(), kWaitMs);
        // At least four ticks, because ticks at indices 0, 2 and 3 are clicked.
        QTRY_VERIFY(items("recordsTick").size() >= 4);
        QCOMPARE(model()->screenState().canGoBack, true);
        const QList<QQuickItem*> ticks = items("recordsTick");
        // With nothing ticked both delete and share start disabled.
        QVERIFY(!m_window->find("recordsDeleteButton")->isEnabled());
        QVERIFY(!m_window->find("recordsShareButton")->isEnabled());
        m_window->click(ticks[0]);
        m_window->click(ticks[2]);
        m_window->click(ticks[3]);
        QTRY_COMPARE(model()->selectedVideos().size(), 3);
        QVERIFY(m_window->find("recordsDeleteButton")->isEnabled());
        QTest::qWait(300);
        m_window->screenshot(shots + u"clips-ticked.png"_s);

        // "Copy link": the ticked clips' links, joined with ", ", and a short confirmation.
        m_window->click("recordsShareButton");
        QTRY_VERIFY(m_window->shows("recordsCopyLink"));
        QTest::qWait(300);
        m_window->click("recordsCopyLink");
        QStringList links;
        for (const Content& clip : model()->selectedVideos())
            links.append(clip.url);
        // The clipboard must hold the selected clips' links in selectedVideos order, joined with
        // ", ".
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), links.join(u", "_s));
        QTRY_VERIFY(m_window->shows("recordsMessageBar"));

        m_window->click("recordsDeleteButton");
        QTRY_VERIFY(m_window->shows("recordsDeleteQuestion"));
        const QString question = m_window->find("recordsDeleteQuestion")->parent()->property("text").toString();
        // The English text must contain "delete 3?"; for Arabic only the count "3" is checked.
        QVERIFY2(question.contains(language == u"en"_s ? u"delete 3?"_s : u"3"_s), qPrintable(question));
        QTest::qWait(400);
        m_window->screenshot(shots + u"delete-question.png"_s);
        m_window->click("noButton");
        QTRY_VERIFY(!m_window->shows("recordsDeleteQuestion"));
        // Answering no keeps all three ticks.
        QCOMPARE(model()->selectedVideos().size(), 3);

        // A tap on a tile plays that clip.
        m_window->click(items("recordsClipTile")[1]);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("videoPlayerDialog"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->find("clipVideoOutput"), kWaitMs);
        const auto frames = countFrames();
        // Three valid frames show that playback is running, not just that the player opened.
        QTRY_VERIFY_WITH_TIMEOUT(*frames >= 3, kWaitMs);
        QTest::qWait(300);
        m_window->screenshot(shots + u"player.png"_s);
        m_window->click("videoPlayerClose");
        QTRY_VERIFY(!m_window->shows("videoPlayerDialog"));

        // Back: to the list, then closed.
        m_window->click("recordsBackButton");
        QTRY_VERIFY(m_window->shows("recordsSubjects"));
        // Escape closes the whole dialog from the subjects list.
        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_window->shows("recordsDialog"));
    }

    // A click on a clip notification ("default") opens the dialog over the current screen and plays
    // the clip; a new clip's push while it is open reloads the counts and the first page. The log
    // database holds none of the links' signatures.
    void aNotificationClickOpensAndPlays()
    {
        // No log capture here, so the station's own logger fills the log database that
        // logsHoldNoSignature reads.
        startWindow(u"en"_s, false);
        const QString mia = m_account->createSubject(m_groupId, u"Mia"_s);
        addClips(mia, 22, true);
        auto& notifications = m_window->services.get<NotificationsService>();
        // The stored token is read again on each try, with this first value as fallback while none
        // is stored.
        const QString token = m_window->stored(PreferenceKeys::fcmToken).value_or(QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_window->services.get<PushChannel>().isReady(), kWaitMs);
        // Pushes reach the station only once its token's subscription to the group is active.
        QTRY_VERIFY_WITH_TIMEOUT(topicActive(m_window->stored(PreferenceKeys::fcmToken).value_or(token)), kWaitMs);

        const int shownBefore = int(m_server->notifications().size());
        // One non-silent clip, so exactly this clip's notification is expected.
        const QString clip = addClips(mia, 1, false).at(0).toObject().value(u"objectUuid"_s).toString();
        QTRY_VERIFY_WITH_TIMEOUT(m_server->notifications().size() > shownBefore, kWaitMs);
        // The spy is attached before the click so the signal cannot be missed.
        QSignalSpy opened(&notifications, &NotificationsService::openRecording);
        m_server->click(m_server->notifications().last().id);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, kWaitMs);
        // openRecording's second argument must be the clip that was clicked.
        QCOMPARE(opened.first().at(1).toString(), clip);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("recordsDialog"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("videoPlayerDialog"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->find("clipVideoOutput"), kWaitMs);
        const auto frames = countFrames();
        QTRY_VERIFY_WITH_TIMEOUT(*frames >= 3, kWaitMs);
        // The dialog opens over the current screen; the main router stays on /home.
        QCOMPARE(m_window->router().location(), u"/home"_s);
        // With 23 clips the first page holds 20, and the newest, the clicked one, comes first.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && model()->screenState().videos.size() == 20, kWaitMs);
        QCOMPARE(model()->screenState().subject.uuid, mia);
        QCOMPARE(model()->screenState().videos.first().objectUuid, clip);
        m_window->click("videoPlayerClose");
        QTRY_VERIFY(!m_window->shows("videoPlayerDialog"));

        // Another clip while the dialog is open: the counts and the first page again.
        const QString newer = addClips(mia, 1, false).at(0).toObject().value(u"objectUuid"_s).toString();
        // The new clip's push reloads the dialog, so the newer clip must head the first page.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && model()->screenState().videos.first().objectUuid == newer, kWaitMs);
        // 22 silent clips plus two new ones make 24; the first page still holds 20.
        QCOMPARE(model()->videoCounts()->first().videoCount, 24);
        QCOMPARE(model()->screenState().videos.size(), 20);

        QStringList urls;
        for (const Content& each : model()->screenState().videos)
            urls.append(each.url);
        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(!m_window->shows("recordsDialog"));
        // A short pause after the dialog closes before the log database is read.
        QTest::qWait(500);
        logsHoldNoSignature(urls);
    }
};

// Creates the application, runs the slots and data rows in order, and the .moc include supplies
// the meta-object code for this file's class.
QTEST_MAIN(RecordsWindowTest)
#include "RecordsWindowTest.moc"
