#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationWindow.h"
#include "TestMedia.h"

#include "discovery/DeviceDiscoverer.h"
#include "messaging/MqttProvider.h"
#include "features/monitoring/ScreenState.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "ui/navigation/RouterConfiguration.h"

#include <QImage>
#include <QQuickItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

#include <map>

namespace {

constexpr int kWaitMs = 30000;
using Event = CameraUnitProcess::Event;

// Whether a picture has something in it: the unit sends a white ball on black, so a decoded frame
// of it has light pixels; a black or empty frame has none. Frames come as planar YUV: the luma plane
// is read in memory (a conversion to QImage would draw it through the GL here, far too slow for
// every frame).
bool hasPicture(const QVideoFrame& source)
{
    QVideoFrame frame = source;
    if (!frame.isValid() || frame.pixelFormat() != QVideoFrameFormat::Format_YUV420P || !frame.map(QVideoFrame::ReadOnly))
        return false;
    bool light = false;
    const uchar* luma = frame.bits(0);
    for (int y = 0; y < frame.height() && !light; y += 4) {
        const uchar* line = luma + qsizetype(y) * frame.bytesPerLine(0);
        for (int x = 0; x < frame.width() && !light; x += 4)
            light = line[x] > 64;
    }
    frame.unmap();
    return light;
}
bool hasPicture(const QImage& image)
{
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (qGray(image.pixel(x, y)) > 64)
                return true;
        }
    }
    return false;
}

} // namespace

// The monitoring screen in the real window (xcb under Xvfb with Mesa GL, so video is drawn) against
// the development backend over HTTPS, mosquitto over TLS and two camera units with real media.
class MonitoringScreenTest : public QObject {
    Q_OBJECT
private:
    MosquittoProcess m_broker;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationWindow> m_window;
    std::unique_ptr<LogCapture> m_logs;
    QString m_groupId;
    QList<ApiSubject> m_subjects;
    std::vector<std::unique_ptr<CameraUnitProcess>> m_units;
    QStringList m_unitIds;
    // Pictures that reached each tile's video view, and how many had something in them.
    std::map<QString, int> m_pictures;

    // A signed-in station whose account has two children, each watched by a camera unit.
    void startStation(const QString& language, const QString& email)
    {
        m_window = std::make_unique<StationWindow>(m_backend->baseUrl().toString(), language);
        m_logs = std::make_unique<LogCapture>();
        m_account->createAccount(email);
        const auto user = m_window->services.signIn(email, QLatin1String(PairedAccount::kPassword));
        QVERIFY(user);
        RouterConfiguration::getInstance().setIsLoggedIn(true);
        m_groupId = user->groupUUID;
        m_subjects.clear();
        for (const QString& name : { QStringLiteral("Ada"), QStringLiteral("Ben") })
            m_subjects.append(ApiSubject { m_account->createSubject(m_groupId, name), name, QStringLiteral("DEFAULT_%1").arg(m_subjects.size() + 2) });
        const QString station = m_window->services.deviceId();
        for (int i = 0; i < 2; ++i) {
            QString unitId;
            m_units.push_back(m_account->pairUnit(station, m_groupId, m_subjects.at(i).uuid,
                QStringLiteral("Nursery %1").arg(i + 1), &unitId, { QStringLiteral("--core-version"), QStringLiteral("1.2.0") }));
            QVERIFY(!unitId.isEmpty());
            m_unitIds.append(unitId);
        }
        m_window->services.joinDiscovery(m_groupId);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->services.get<DeviceDiscoverer>().getDevice(m_unitIds.at(1)).has_value(), kWaitMs);
        QVariantList maps;
        for (const ApiSubject& subject : std::as_const(m_subjects))
            maps.append(ScreenState::subjectMap(subject));
        m_window->router().push(QStringLiteral("/master"), maps);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->find("subjectsGrid"), kWaitMs);
    }
    SubjectViewmodel* model(int index) { return SubjectViewmodel::registered(m_subjects.at(index).uuid); }
    bool connected(int index)
    {
        return model(index) && model(index)->masterSubject()->connectionStatus() == ConnectionStatus::connected;
    }
    QQuickItem* cell(int index) { return m_window->find(QStringLiteral("gridCell:") + m_subjects.at(index).uuid); }
    QQuickItem* inCell(int index, const char* name) { return StationWindow::findIn(cell(index), QLatin1String(name)); }
    // Counts the pictures with something in them that reach this video view from now on.
    void countPictures(QQuickItem* videoOutput, const QString& key)
    {
        QVERIFY(videoOutput);
        auto* sink = videoOutput->property("videoSink").value<QVideoSink*>();
        QVERIFY(sink);
        m_pictures[key] = 0;
        connect(sink, &QVideoSink::videoFrameChanged, this, [this, key](const QVideoFrame& frame) {
            if (hasPicture(frame))
                ++m_pictures[key];
        });
    }
    // Clicks a cell's video button until the switch is on: a click that lands while the window is
    // still laying out the cells (the grid mirrors in Arabic) is taken by nobody.
    void switchVideoOn(int index)
    {
        for (int attempt = 0; attempt < 3 && !model(index)->videoOn(); ++attempt) {
            m_window->click(inCell(index, "videoButton"));
            if (QTest::qWaitFor([&] { return model(index)->videoOn(); }, 3000))
                break;
        }
        QVERIFY(model(index)->videoOn());
    }
    double talkbackPeak(CameraUnitProcess& unit, qsizetype from)
    {
        double peak = 0;
        const auto& events = unit.events();
        for (qsizetype i = from; i < events.size(); ++i) {
            if (events[i].value("event", "") == "talkback")
                peak = std::max(peak, events[i].value("peak", 0.0));
        }
        return peak;
    }
    qsizetype talkbackReports(CameraUnitProcess& unit, qsizetype from)
    {
        return unit.count([](const Event& event) { return event.value("event", "") == "talkback"; }) - from;
    }
    void stopStation()
    {
        if (QTest::currentTestFailed()) {
            for (auto& unit : m_units)
                unit->printEvents();
            m_logs->print();
        }
        m_window.reset();
        m_logs.reset();
        m_units.clear();
        m_unitIds.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            QSKIP("needs the xcb platform (the test runs under xvfb-run)");
        TestMedia::use();
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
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
    void cleanupTestCase()
    {
        stopStation();
        if (m_backend)
            QVERIFY(m_backend->stop());
        m_broker.stop();
    }
    void cleanup() { stopStation(); }

    // The grid in Arabic: mirrored app bar and cells, pictures in both tiles. (First: the next test
    // ends by stopping the broker.)
    void gridInArabic()
    {
        startStation(QStringLiteral("ar"), QStringLiteral("grid-rtl-parent@example.org"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(connected(0) && connected(1), kWaitMs);
        for (int i = 0; i < 2; ++i) {
            countPictures(inCell(i, "remoteVideo"), m_subjects.at(i).uuid);
            switchVideoOn(i);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_pictures[m_subjects.at(0).uuid] > 10 && m_pictures[m_subjects.at(1).uuid] > 10, kWaitMs);
        // The first child's cell stands on the right.
        QVERIFY(cell(0)->mapToScene(QPointF()).x() > cell(1)->mapToScene(QPointF()).x());
        QTest::qWait(300);
        m_window->screenshot(QStringLiteral("monitoring-grid-rtl.png"));
    }

    // Two children in the grid: pictures in both tiles, talk-back heard by the unit and silent
    // again, a cell opens full screen and Escape returns, stopping one of two leaves the other full
    // screen, and a control the broker cannot take is reported and undone.
    void watchingTwoChildren()
    {
        startStation(QStringLiteral("en"), QStringLiteral("grid-parent@example.org"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(cell(0) && cell(1));
        QTRY_VERIFY_WITH_TIMEOUT(connected(0) && connected(1), kWaitMs);
        // The units report a charging battery on wifi.
        QTRY_VERIFY(inCell(0, "batteryIcon")->property("asset").toString().endsWith(QLatin1String("ic_battery_charging.svg")));
        QTRY_VERIFY(inCell(1, "connectivityIcon")->property("asset").toString().endsWith(QLatin1String("ic_connectivity_wifi.svg")));

        // Video on in both tiles: decoded pictures with the ball in them reach both.
        for (int i = 0; i < 2; ++i) {
            countPictures(inCell(i, "remoteVideo"), m_subjects.at(i).uuid);
            switchVideoOn(i);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_pictures[m_subjects.at(0).uuid] > 30 && m_pictures[m_subjects.at(1).uuid] > 30, kWaitMs);
        QVERIFY(!inCell(0, "subjectImage")->isVisible());
        QTest::qWait(300);
        m_window->screenshot(QStringLiteral("monitoring-grid.png"));
        QVERIFY(hasPicture(m_window->window.grabWindow().copy(cell(0)->mapRectToScene(cell(0)->boundingRect()).toRect())));

        // Talk to the first child: the unit hears the station's voice, then silence.
        CameraUnitProcess& unit = *m_units.at(0);
        qsizetype before = unit.events().size();
        m_window->click(inCell(0, "talkButton"));
        QTRY_VERIFY_WITH_TIMEOUT(talkbackPeak(unit, before) > 0.1, kWaitMs);
        QVERIFY(inCell(0, "talkWithVideoButton") && inCell(0, "talkWithVideoButton")->isVisible());
        m_window->click(inCell(0, "talkButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!model(0)->talkOn(), kWaitMs);
        QTest::qWait(1500);
        before = unit.events().size();
        QTest::qWait(2000);
        QCOMPARE(talkbackPeak(unit, before), 0.0);

        // A tap on the second child's tile: full screen with its menu; Escape goes back to the grid.
        m_window->click(inCell(1, "cellName"));
        QTRY_VERIFY(m_window->find("fullScreenSubject"));
        QCOMPARE(m_window->find("monitoringTitle")->property("text").toString(), QStringLiteral("Ben"));
        QVERIFY(m_window->shows("subjectMenuButton"));
        QTRY_VERIFY(m_window->shows("torchButton"));
        QTest::qWait(500);
        m_window->screenshot(QStringLiteral("monitoring-single.png"));

        // A setting changed in the unit's settings dialog reaches the unit, and its answer shows.
        CameraUnitProcess& second = *m_units.at(1);
        m_window->click("subjectMenuButton");
        QTRY_VERIFY(m_window->shows("menu:settings"));
        m_window->click("menu:settings");
        QTRY_VERIFY(m_window->shows("tile:videoQuality"));
        QTest::qWait(500);
        m_window->click("tile:videoQuality");
        QTRY_VERIFY(m_window->shows("videoQualityBasic"));
        QTest::qWait(300);
        m_window->click("videoQualityBasic");
        QVERIFY(second.waitFor([](const Event& event) {
            return event.value("event", "") == "applied" && event.value("subtype", "") == "saveMode";
        }));
        QVERIFY(second.waitFor([](const Event& event) {
            return event.value("event", "") == "published" && event.value("type", "") == "status"
                && event.value("subtype", "") == "saveMode";
        }));
        QTRY_COMPARE(model(1)->masterSubject()->videoQuality(), VideoQuality::basic);
        m_window->click("settingDialogClose");
        QTRY_VERIFY(!m_window->shows("videoQualityDialog"));
        QTRY_COMPARE(m_window->find("tile:videoQuality")->property("subtitle").toString(), QStringLiteral("Basic Quality"));
        m_window->click("monitoringSettingsClose");
        QTRY_VERIFY(!m_window->shows("tile:videoQuality"));

        m_window->key(Qt::Key_Escape);
        QTRY_VERIFY(m_window->find("subjectsGrid"));
        QVERIFY(!m_window->find("stopMonitoringDialog"));

        // The first child's stop, confirmed: the second is shown full screen, the first one's
        // session has ended.
        QPointer<SubjectViewmodel> first = model(0);
        m_window->click(inCell(0, "cellStopButton"));
        QTRY_VERIFY(m_window->find("dialogButton0"));
        m_window->click("dialogButton0");
        QTRY_VERIFY(m_window->find("fullScreenSubject"));
        QCOMPARE(m_window->find("monitoringTitle")->property("text").toString(), QStringLiteral("Ben"));
        QVERIFY(!SubjectViewmodel::registered(m_subjects.at(0).uuid));
        QVERIFY(!first || first->isDisposed());

        // The broker goes: the motion switch cannot be sent, the screen says so and keeps the old
        // value.
        const bool detecting = model(1)->masterSubject()->motionDetectionSettings().enable;
        m_broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->services.get<MqttProvider>().connectionState() != BrokerConnectionState::connected, kWaitMs);
        m_window->click("motionButton");
        QTRY_VERIFY_WITH_TIMEOUT(m_window->shows("messageBarText"), 5000);
        QCOMPARE(m_window->find("messageBarText")->property("text").toString(),
            QStringLiteral("The camera unit could not be reached; the change was not sent."));
        QCOMPARE(model(1)->masterSubject()->motionDetectionSettings().enable, detecting);
    }

};

QTEST_MAIN(MonitoringScreenTest)
#include "MonitoringScreenTest.moc"
