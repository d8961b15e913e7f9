/*
 * End-to-end tests of the helpdesk dialog in the real station window. initTestCase starts the
 * development backend, exports its CA file and API key, and draws a test picture into a temporary
 * directory. Each test first calls signInAtStart, which creates the account on the backend and
 * points WIMSY_DEMO_ACCOUNT at a JSON file holding its credentials; it then builds a StationWindow
 * that reaches "/home" signed in, and openHelpdesk opens the dialog from the home menu. The tests
 * pick topics, type a message, attach the picture through the view model, and check the layout at
 * two widths and in Arabic. They also read the backend's stored feedback through its control URL.
 */
#include "DevBackendProcess.h"
#include "StationWindow.h"
#include "TestHttpClient.h"

#include "backend/storage/PreferenceKeys.h"
#include "features/helpdesk/HelpdeskViewModel.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Password of every account signInAtStart creates and writes into the credential file.
const QString kPassword = u"Secret-pass-1"_s;

void onboardingFinished(PreferenceStore& store)
{
    // Blocks until the flag is written, so the store holds it before the window starts.
    QCoro::waitFor(store.setBool(PreferenceKeys::hasFinishedOnboarding, true));
}

} // namespace

// The helpdesk in the window: the chat, the form, sending and the thank-you dialog.
class HelpdeskWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("QT_QUICK_BACKEND", "software");
        m_backend = std::make_unique<DevBackendProcess>();
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_backend->certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
        // The temporary directory holds both the picture and the credential files, so it must be
        // valid before any test runs.
        QVERIFY(m_pictures.isValid());
        // A 1200×900 picture in one colour with a 400×300 rectangle of another (x 400–799, y
        // 300–599), so the attachment is not a flat image.
        QImage photo(1200, 900, QImage::Format_RGB32);
        photo.fill(QColor(33, 213, 199));
        for (int y = 300; y < 600; ++y) {
            for (int x = 400; x < 800; ++x)
                photo.setPixel(x, y, qRgb(254, 77, 95));
        }
        QVERIFY(photo.save(m_pictures.filePath(u"screen.png"_s)));
    }

    void sendsFeedbackFromHome()
    {
        // Runs before the window is constructed, because it sets WIMSY_DEMO_ACCOUNT for the
        // window's sign-in at start.
        signInAtStart(u"helpdesk@example.cz"_s);
        StationWindow station(m_backend->baseUrl().toString(), u"en"_s, onboardingFinished);
        openHelpdesk(station);
        // Taken from the window's children, so the test can read the message and attach the
        // picture directly.
        HelpdeskViewModel* viewModel = helpdeskViewModel(station);
        QVERIFY(viewModel);

        // The account has an address: no e-mail field. The opening: greeting, name, menu.
        QVERIFY(!station.shows("helpdeskEmail"));
        QCOMPARE(station.find("helpdeskTitle")->property("text").toString(), u"Helpdesk"_s);
        QVERIFY(station.shows("helpdeskAvatar0"));
        QVERIFY(!station.shows("helpdeskAvatar2"));
        // Wide: the first two topics share a row.
        QCOMPARE(
            station.find("helpdeskOption3")->mapToScene({}).y(), station.find("helpdeskOption4")->mapToScene({}).y());

        // A topic, its answer and the question; Yes marks it and offers the topics again.
        station.click("helpdeskOption3");
        QTRY_VERIFY(station.shows("helpdeskEntry6"));
        QVERIFY(station.shows("helpdeskIssueIcon6"));
        QTRY_VERIFY(station.shows("helpdeskYes12"));
        waitForScroll(station);
        station.click("helpdeskYes12");
        QTRY_VERIFY(station.shows("helpdeskAnswer12"));
        // Once answered, the Yes button is gone and the answer remains in the chat.
        QVERIFY(!station.shows("helpdeskYes12"));
        QTRY_VERIFY(station.find("helpdeskOption16"));
        QCOMPARE(
            station.find("helpdeskOption14")->mapToScene({}).y(), station.find("helpdeskOption15")->mapToScene({}).y());
        QTRY_VERIFY(station.shows("helpdeskAvatar13"));

        // The message and a picture (the file chooser itself is the platform's).
        station.type("helpdeskMessage", u"Sound drops at night"_s);
        // QTRY is used because the typed text may reach the view model only after the key events
        // are processed.
        QTRY_COMPARE(viewModel->message(), u"Sound drops at night"_s);
        // Calls pickImage with a file URL directly, bypassing the platform's file chooser.
        viewModel->pickImage(QUrl::fromLocalFile(m_pictures.filePath(u"screen.png"_s)).toString());
        QTRY_VERIFY(station.shows("helpdeskThumbnail"));
        waitForScroll(station);
        QTest::qWait(400);
        station.screenshot(u"helpdesk-chat.png"_s);

        // 400 pixels wide: every topic on its own row.
        station.window.resize(432, 750);
        // A 432-pixel window gives a dialog width of exactly 400.0, at which topics stack one per
        // row.
        QTRY_COMPARE(viewModel->dialogWidth(), 400.0);
        QTRY_VERIFY(station.find("helpdeskOption14")->mapToScene({}).y()
            < station.find("helpdeskOption15")->mapToScene({}).y());
        QTest::qWait(400);
        station.screenshot(u"helpdesk-400.png"_s);
        // Restored to the wide size before sending.
        station.window.resize(1024, 750);

        // Send: the thank-you dialog; closing it closes the helpdesk.
        const int before = storedFeedback().size();
        station.click("helpdeskSend");
        // Sending with a picture goes through the backend, hence the 20000 ms timeout.
        QTRY_VERIFY_WITH_TIMEOUT(station.shows("dialogAnimation"), 20000);
        QCOMPARE(station.find("dialogTitle")->property("text").toString(), u"Thank you for your feedback"_s);
        QTest::qWait(400);
        station.screenshot(u"helpdesk-thanks.png"_s);
        const QJsonArray stored = storedFeedback();
        QCOMPARE(stored.size(), before + 1);
        const QJsonObject entry = stored.last().toObject();
        QCOMPARE(entry.value(u"message"_s).toString(), u"Sound drops at night"_s);
        // The form had no email field for this account, so the stored entry's email is empty; the
        // picture is stored as a non-empty image value.
        QCOMPARE(entry.value(u"email"_s).toString(), QString());
        QVERIFY(!entry.value(u"image"_s).toString().isEmpty());
        station.click("dialogButton0");
        QTRY_VERIFY(!station.shows("dialogTitle"));
        // Closing the thank-you dialog also closes the helpdesk, and the route stays "/home".
        QTRY_VERIFY(!station.shows("helpdeskDialog"));
        QCOMPARE(station.router().location(), u"/home"_s);
    }

    // Arabic: the dialog mirrored, the user's choice on the left.
    void arabicIsMirrored()
    {
        // A separate account, so this test does not share state with the first one.
        signInAtStart(u"helpdesk-ar@example.cz"_s);
        StationWindow station(m_backend->baseUrl().toString(), u"ar"_s, onboardingFinished);
        openHelpdesk(station);
        station.click("helpdeskOption4");
        QTRY_VERIFY(station.shows("helpdeskEntry6"));
        const QQuickItem* dialog = station.find("helpdeskDialog");
        // The dialog's horizontal centre in scene coordinates, against which each item's left edge
        // is compared.
        const qreal centre = dialog->mapToScene({ dialog->width() / 2, 0 }).x();
        // The user's choice (entry 6) starts left of centre and the reply (entry 7) right of it;
        // the close button is on the left too.
        QVERIFY(station.find("helpdeskEntry6")->mapToScene({}).x() < centre);
        QVERIFY(station.find("helpdeskEntry7")->mapToScene({}).x() > centre);
        QVERIFY(station.find("helpdeskClose")->mapToScene({}).x() < centre);
        // Escape closes the helpdesk; it is then reopened and a topic picked again before the
        // screenshot.
        station.key(Qt::Key_Escape);
        QTRY_VERIFY(!station.shows("helpdeskDialog"));
        openHelpdesk(station);
        station.click("helpdeskOption4");
        QTRY_VERIFY(station.shows("helpdeskYes13"));
        waitForScroll(station);
        QTest::qWait(400);
        station.screenshot(u"helpdesk-ar.png"_s);
    }

private:
    // The conversation scrolls to its end after each change; clicks wait until it is there.
    static void waitForScroll(StationWindow& station)
    {
        QQuickItem* chat = station.find("helpdeskChat");
        // At the end when contentY is within half a pixel of contentHeight − height, clamped at 0
        // for short content; e.g. contentHeight 900 and height 600 give contentY 300.
        QTRY_VERIFY(qAbs(chat->property("contentY").toReal()
                        - qMax<qreal>(0, chat->property("contentHeight").toReal() - chat->height()))
            < 0.5);
    }
    QJsonArray storedFeedback() const
    {
        return TestHttpClient(m_backend->sslConfiguration()).get(m_backend->controlUrl(u"feedback"_s)).json().array();
    }
    static HelpdeskViewModel* helpdeskViewModel(StationWindow& station)
    {
        // Disposed view models can still be among the children, so the first one not disposed is
        // returned, or nullptr if there is none.
        const QList<HelpdeskViewModel*> found = station.window.contentItem()->findChildren<HelpdeskViewModel*>();
        for (HelpdeskViewModel* viewModel : found) {
            if (!viewModel->isDisposed())
                return viewModel;
        }
        return nullptr;
    }
    // An account made on the backend, which the station signs in to as it signs in to the demo
    // account at start (the development variant reads it from WIMSY_DEMO_ACCOUNT).
    void signInAtStart(const QString& email)
    {
        const QJsonObject account { { u"email"_s, email }, { u"password"_s, kPassword } };
        TestHttpClient(m_backend->sslConfiguration())
            .post(m_backend->controlUrl(u"accounts"_s), QJsonDocument(account).toJson());
        // The credential file sits in the same temporary directory as the picture and is named
        // after the address.
        const QString path = m_pictures.filePath(email + u".json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(account).toJson());
        file.close();
        // Restricted to owner read and write.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // Set only after the file is complete; the window constructed next reads it.
        qputenv("WIMSY_DEMO_ACCOUNT", path.toUtf8());
    }
    static void openHelpdesk(StationWindow& station)
    {
        // Allows 30000 ms for the sign-in at start and the first route to "/home".
        QTRY_COMPARE_WITH_TIMEOUT(station.router().location(), u"/home"_s, 30000);
        QTRY_VERIFY(station.shows("parentUnitTile"));
        QTRY_VERIFY(!station.find("rootRouterView")->property("busy").toBool());
        station.click("homeMenuButton");
        QTRY_VERIFY(station.shows("homeMenu:helpdesk"));
        // The entry must be enabled, since a disabled one would not open the dialog.
        QVERIFY(station.find("homeMenu:helpdesk")->isEnabled());
        station.click("homeMenu:helpdesk");
        QTRY_VERIFY(station.shows("helpdeskDialog"));
        // Option 5 showing means the opening menu has appeared.
        QTRY_VERIFY(station.shows("helpdeskOption5"));
    }

    std::unique_ptr<DevBackendProcess> m_backend;
    // Valid until the test object is destroyed, so the picture and credential files last through
    // every test.
    QTemporaryDir m_pictures;
};

QTEST_MAIN(HelpdeskWindowTest)
#include "HelpdeskWindowTest.moc"
