/*
 * Starts a development backend, creates one account with two sessions (a station and a camera
 * unit) and one subject, and opens a single push socket whose token is registered to the station
 * and subscribed to the account's group topic. Every slot shares that socket, those sessions and
 * that subject. eventReachesTheGroupTopic triggers each Event through perform and then reads
 * exactly one message, checking its topic, its messageType and, for clips, the JSON-text payload.
 * The other slots check that silent clips and refused requests push nothing, and that unit status
 * goes only to tokens subscribed to the subject. Most slots end with staysQuiet, so a stray
 * message fails the slot that caused it.
 */
#include "BackendFixture.h"
#include "PushSocket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// What the backend pushes by itself: news of the account to the group's topic, a unit's status to the
// channels subscribed to its subject.
class DevBackendPushEventsTest : public QObject {
    Q_OBJECT

public:
    // Each value names one backend action that perform triggers. Q_ENUM registers the type with
    // the meta-object system, so it can be a QTest data column.
    enum class Event {
        clipAddedByTestControl,
        clipUploadedByUnit,
        subjectCreated,
        subjectChanged,
        subjectPictured,
        subjectDeleted,
        deviceJoins,
        deviceLeaves,
        deviceRenamed,
    };
    Q_ENUM(Event)

private Q_SLOTS:
    void initTestCase();
    void eventReachesTheGroupTopic_data();
    void eventReachesTheGroupTopic();
    void silentTestControlClipPushesNothing();
    void refusedRequestsPushNothing();
    void unitStatusReachesTheSubjectSubscribers();
    void unitStatusRefusals_data();
    void unitStatusRefusals();

private:
    // Does what the event names; the clip's "Content" for the clip events.
    QJsonObject perform(Event event);
    // Bearer headers built from the station session's access token. unitAuth below does the same
    // for the unit.
    TestHttpClient::Headers stationAuth() const { return TestHttpClient::bearer(m_station.accessToken); }
    TestHttpClient::Headers unitAuth() const { return TestHttpClient::bearer(m_unit.accessToken); }

    BackendFixture m_backend;
    // The account's first session. It owns the subject and the push token registration.
    BackendFixture::Session m_station;
    // A second device's session on the same account. It uploads clips and sends status.
    BackendFixture::Session m_unit;
    // Uuid of the subject created in initTestCase. The slots reuse it, so no event may delete it.
    QString m_subject;
    // The only push socket. Every pushed message is read from its queue with takeMessage.
    std::unique_ptr<PushSocket> m_channel;
    // Token that hello returned. It is registered to the station and later subscribed to the
    // subject.
    QString m_token;
};

void DevBackendPushEventsTest::initTestCase()
{
    QString error;
    // If the backend fails to start, initTestCase fails with the backend's error text, and QTest
    // then skips every slot.
    QVERIFY2(m_backend.start(&error), qPrintable(error));
    auto& http = m_backend.http();
    m_station = m_backend.signUp(u"events@example.com"_s);
    QVERIFY(m_station.isValid());
    // The camera unit: a second device signed in to the same account.
    const QString unitDevice = m_backend.registerDevice(u"Nursery"_s);
    // Logs in from a freshly registered device with the account's credentials, which gives a
    // second session inside the same account.
    const auto login = http.post(m_backend.api(u"users/login"_s),
        BackendFixture::json(
            { { "deviceUUID", unitDevice }, { "username", "events@example.com" }, { "password", "secret-123" } }),
        m_backend.key());
    QCOMPARE(login.status, 200);
    m_unit = BackendFixture::sessionFrom(login.json().object(), unitDevice);
    m_subject = m_backend.createSubject(m_station, u"Ema"_s);
    QVERIFY(!m_subject.isEmpty());

    // open must succeed before hello. hello yields the token the backend knows this socket by, and
    // an empty token means the handshake failed.
    m_channel = std::make_unique<PushSocket>(m_backend.process().pushUrl(), m_backend.process().sslConfiguration());
    QVERIFY(m_channel->open());
    m_token = m_channel->hello();
    QVERIFY(!m_token.isEmpty());
    // Binds the socket's token to the station session, so pushes for that session reach this
    // socket.
    QCOMPARE(http.put(m_backend.api(u"notifications/update"_s), BackendFixture::json({ { "fcmToken", m_token } }),
                     stationAuth())
                 .status,
        200);
    // The subscription takes effect asynchronously. QTRY_VERIFY polls the control endpoint's
    // registration list until this token is active on the group topic, so the first test cannot
    // run before the subscription exists.
    m_channel->send({ { "type", "subscribe" }, { "topic", m_station.groupId } });
    QTRY_VERIFY(PushSocket::isActive(
        http.get(m_backend.control(u"push_registrations"_s)).json().object(), m_token, m_station.groupId));
}

// Issues the HTTP request for the event. For the two clip events it returns the clip object, and
// for the rest it returns an empty object. A non-200 reply is recorded with qFail, which does not
// return from the calling slot.
QJsonObject DevBackendPushEventsTest::perform(Event event)
{
    auto& http = m_backend.http();
    TestHttpClient::Reply reply;
    switch (event) {
    case Event::clipAddedByTestControl:
        // The control endpoint answers with an array of created clips, and the first one is
        // returned. Its createdAt differs from the unit upload's, so the payload check can tell
        // which path produced it.
        reply = http.post(m_backend.control(u"subjects/%1/clips"_s.arg(m_subject)),
            BackendFixture::json({ { "createdAt", qint64(1714557600000) } }));
        return reply.json().array().first().toObject();
    case Event::clipUploadedByUnit:
        // Multipart upload by the unit. createdAt travels as a text form field, and the body is a
        // short header followed by 64 padding bytes.
        reply = http.postFile(m_backend.api(u"subject/%1/video"_s.arg(m_subject)), u"file"_s, u"clip.webm"_s,
            "video/webm", QByteArray("\x1a\x45\xdf\xa3", 4) + QByteArray(64, 'v'), unitAuth(),
            { { u"createdAt"_s, "1714557700000" } });
        return reply.json().object();
    case Event::subjectCreated:
        // The helper's reply is not checked here. The returned empty object tells the test to
        // expect a payload with only messageType.
        m_backend.createSubject(m_station, u"Filip"_s);
        return {};
    case Event::subjectChanged:
        reply = http.put(m_backend.api(u"subjects/"_s + m_subject),
            BackendFixture::json({ { "name", "Ema Marie" }, { "avatarType", "DEFAULT_2" } }), stationAuth());
        break;
    case Event::subjectPictured:
        reply = http.postFile(m_backend.api(u"images/"_s + m_subject), u"file"_s, u"ema.png"_s, "image/png",
            QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 'p'), stationAuth());
        break;
    case Event::subjectDeleted: {
        // A throwaway subject is deleted rather than m_subject, which later slots need. Creating
        // it pushes its own change message, and the next line discards that message so the test
        // reads the deletion's.
        const QString spare = m_backend.createSubject(m_station, u"Spare"_s);
        m_channel->takeMessage();
        reply = http.remove(m_backend.api(u"subjects/"_s + spare), {}, stationAuth());
        break;
    }
    case Event::deviceJoins: {
        const QString device = m_backend.registerDevice(u"Kitchen"_s);
        reply = http.post(m_backend.api(u"users/login"_s),
            BackendFixture::json(
                { { "deviceUUID", device }, { "username", "events@example.com" }, { "password", "secret-123" } }),
            m_backend.key());
        break;
    }
    case Event::deviceLeaves: {
        // Registering and logging in a new device pushes a join message. It is discarded before
        // the removal, so the test reads the leave message.
        const QString device = m_backend.registerDevice(u"Leaving"_s);
        http.post(m_backend.api(u"users/login"_s),
            BackendFixture::json(
                { { "deviceUUID", device }, { "username", "events@example.com" }, { "password", "secret-123" } }),
            m_backend.key());
        m_channel->takeMessage();
        // Device removal is authorized with the backend key, not a session bearer.
        reply = http.remove(m_backend.api(u"devices/%1/%2"_s.arg(device, m_station.groupId)), {}, m_backend.key());
        break;
    }
    case Event::deviceRenamed:
        // The station renames the unit's device.
        reply = http.put(m_backend.api(u"devices/"_s + m_unit.deviceId),
            BackendFixture::json({ { "name", "Nursery 2" } }), stationAuth());
        break;
    }
    // qFail marks the slot failed but lets it continue. The slot then still reads from the socket,
    // and the reply body is shown in the failure text.
    if (reply.status != 200)
        QTest::qFail(
            qPrintable(u"the event's request answered "_s + QString::fromUtf8(reply.body)), __FILE__, __LINE__);
    return {};
}

void DevBackendPushEventsTest::eventReachesTheGroupTopic_data()
{
    // Creating, editing, picturing and deleting a subject share one message type, and both clip
    // paths share another.
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("messageType");
    QTest::newRow("clip added by test control") << Event::clipAddedByTestControl << u"BROADCAST_VIDEO_UPLOADED"_s;
    QTest::newRow("clip uploaded by a unit") << Event::clipUploadedByUnit << u"BROADCAST_VIDEO_UPLOADED"_s;
    QTest::newRow("subject created") << Event::subjectCreated << u"BROADCAST_SUBJECT_CHANGE"_s;
    QTest::newRow("subject changed") << Event::subjectChanged << u"BROADCAST_SUBJECT_CHANGE"_s;
    QTest::newRow("subject pictured") << Event::subjectPictured << u"BROADCAST_SUBJECT_CHANGE"_s;
    QTest::newRow("subject deleted") << Event::subjectDeleted << u"BROADCAST_SUBJECT_CHANGE"_s;
    QTest::newRow("device joins") << Event::deviceJoins << u"BROADCAST_GROUP_CHANGE"_s;
    QTest::newRow("device leaves") << Event::deviceLeaves << u"BROADCAST_GROUP_CHANGE"_s;
    QTest::newRow("device renamed") << Event::deviceRenamed << u"BROADCAST_CAMERA_CHANGE"_s;
}

void DevBackendPushEventsTest::eventReachesTheGroupTopic()
{
    QFETCH(Event, event);
    QFETCH(QString, messageType);
    const QJsonObject clip = perform(event);
    QJsonObject frame;
    // takeMessage returns the payload and fills frame with the envelope, which carries the topic.
    const QJsonObject data = m_channel->takeMessage(&frame);
    QCOMPARE(frame.value("topic").toString(), m_station.groupId);
    QCOMPARE(data.value("messageType").toString(), messageType);
    // Events without a clip carry nothing besides messageType.
    if (clip.isEmpty()) {
        QCOMPARE(data.keys(), QStringList({ u"messageType"_s }));
    } else {
        // The clip's particulars travel as JSON text, as the station decodes them.
        QVERIFY(data.value("data").isString());
        const QByteArray text = data.value("data").toString().toUtf8();
        // The payload is checked as raw text because QJsonObject would not keep key order. The
        // order must be createdAt, subjectUuid, objectUuid.
        QCOMPARE(BackendFixture::keyOrder(text), QStringList({ u"createdAt"_s, u"subjectUuid"_s, u"objectUuid"_s }));
        const QJsonObject created = QJsonDocument::fromJson(text).object();
        QCOMPARE(created.value("subjectUuid").toString(), m_subject);
        QCOMPARE(created.value("objectUuid").toString(), clip.value("objectUuid").toString());
        // For example, the clipAddedByTestControl row expects 1714557600000 and the unit row
        // expects 1714557700000, the values perform sent.
        const qint64 expectedCreatedAt
            = event == Event::clipAddedByTestControl ? qint64(1714557600000) : qint64(1714557700000);
        QCOMPARE(created.value("createdAt").toInteger(), expectedCreatedAt);
        // createdAt must be a JSON number, even though the unit sent it as form text.
        QVERIFY(created.value("createdAt").isDouble());
    }
    // Exactly one message per event. A second one fails here.
    QVERIFY(m_channel->staysQuiet());
}

void DevBackendPushEventsTest::silentTestControlClipPushesNothing()
{
    auto& http = m_backend.http();
    // The silent flag is given once as a JSON field and once as a multipart form field, and
    // neither request may push anything.
    QCOMPARE(http.post(m_backend.control(u"subjects/%1/clips"_s.arg(m_subject)),
                     BackendFixture::json({ { "count", 3 }, { "silent", true } }))
                 .status,
        200);
    QCOMPARE(http.postFile(m_backend.control(u"subjects/%1/clips"_s.arg(m_subject)), u"file"_s, u"rec.webm"_s,
                     "video/webm", QByteArray("\x1a\x45\xdf\xa3", 4), {}, { { u"silent"_s, "true" } })
                 .status,
        200);
    QVERIFY(m_channel->staysQuiet());
    // Without it, three clips are three messages.
    QCOMPARE(
        http.post(m_backend.control(u"subjects/%1/clips"_s.arg(m_subject)), BackendFixture::json({ { "count", 3 } }))
            .status,
        200);
    // Without the flag, a count of 3 gives three messages, one per clip, and then nothing more.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_channel->takeMessage().value("messageType").toString(), u"BROADCAST_VIDEO_UPLOADED"_s);
    QVERIFY(m_channel->staysQuiet());
}

void DevBackendPushEventsTest::refusedRequestsPushNothing()
{
    auto& http = m_backend.http();
    // A 300-character name and an upload one byte over 10 MiB are both refused before any change,
    // so neither pushes.
    const auto tooLong = http.put(m_backend.api(u"subjects/"_s + m_subject),
        BackendFixture::json({ { "name", QString(300, u'x') }, { "avatarType", "DEFAULT_1" } }), stationAuth());
    QCOMPARE(BackendFixture::errorOf(tooLong), BackendFixture::expectedError(400, 17));
    const auto tooBig = http.postFile(m_backend.api(u"subject/%1/video"_s.arg(m_subject)), u"file"_s, u"big.webm"_s,
        "video/webm", QByteArray(10 * 1024 * 1024 + 1, 'v'), unitAuth());
    QCOMPARE(BackendFixture::errorOf(tooBig), BackendFixture::expectedError(413, 42));
    QVERIFY(m_channel->staysQuiet());
}

void DevBackendPushEventsTest::unitStatusReachesTheSubjectSubscribers()
{
    auto& http = m_backend.http();
    const QUrl statusUrl = m_backend.api(u"notifications/status"_s);
    // The status body is reused for all three posts: before subscribing, while subscribed and
    // after unsubscribing.
    const QByteArray status = BackendFixture::json({ { "fromSubject", m_subject },
        { "createdAt", qint64(1714557800000) }, { "statusType", "BABY_CRY_DETECTED" }, { "from", m_unit.deviceId } });
    // Nobody subscribed to the subject yet: nothing goes out.
    QCOMPARE(http.post(statusUrl, status, unitAuth()).status, 200);
    QVERIFY(m_channel->staysQuiet());

    // Subscribes this socket's token, not the group topic, to the subject.
    QCOMPARE(http.post(m_backend.api(u"notifications/subject_subscribe"_s),
                     BackendFixture::json({ { "fcmToken", m_token }, { "subjectUUID", m_subject } }), stationAuth())
                 .status,
        200);
    QCOMPARE(http.post(statusUrl, status, unitAuth()).status, 200);
    QJsonObject frame;
    const QJsonObject data = m_channel->takeMessage(&frame);
    // Status goes straight to the subscribed token, so the envelope carries no topic, unlike group
    // broadcasts.
    QVERIFY(!frame.contains("topic"));
    QCOMPARE(data.value("messageType").toString(), u"STATUS_MESSAGE"_s);
    const QByteArray text = data.value("data").toString().toUtf8();
    // The payload text keeps the key order of the posted body, and its content equals the body
    // exactly.
    QCOMPARE(
        BackendFixture::keyOrder(text), QStringList({ u"fromSubject"_s, u"createdAt"_s, u"statusType"_s, u"from"_s }));
    QCOMPARE(QJsonDocument::fromJson(text).object(), QJsonDocument::fromJson(status).object());

    // Unsubscribed: silence again.
    QCOMPARE(
        http.post(m_backend.api(u"notifications/subject_unsubscribe/"_s + m_subject), {}, stationAuth()).status, 200);
    QCOMPARE(http.post(statusUrl, status, unitAuth()).status, 200);
    QVERIFY(m_channel->staysQuiet());
}

void DevBackendPushEventsTest::unitStatusRefusals_data()
{
    QTest::addColumn<QJsonObject>("status");
    QTest::addColumn<bool>("stranger");
    QTest::addColumn<QString>("expected");
    // fromSubject is a placeholder that unitStatusRefusals replaces with m_subject. from is an
    // arbitrary text.
    const QJsonObject complete { { "fromSubject", "set in the test" }, { "createdAt", qint64(1714557800000) },
        { "statusType", "MOTION_DETECTED" }, { "from", "unit" } };
    // One row per required key, each with that key removed, all expecting the same refusal.
    for (const char* key : { "fromSubject", "createdAt", "statusType", "from" }) {
        QJsonObject missing = complete;
        missing.remove(QLatin1String(key));
        QTest::addRow("without %s", key) << missing << false << BackendFixture::expectedError(400, 17);
    }
    // createdAt as a word instead of a number.
    QJsonObject textTime = complete;
    textTime.insert("createdAt", "yesterday");
    QTest::newRow("createdAt a text") << textTime << false << BackendFixture::expectedError(400, 17);
    // The complete body, but sent by a different account than the subject's owner.
    QTest::newRow("another account's subject") << complete << true << BackendFixture::expectedError(404, 20);
}

void DevBackendPushEventsTest::unitStatusRefusals()
{
    QFETCH(QJsonObject, status);
    QFETCH(bool, stranger);
    QFETCH(QString, expected);
    // Only a present key is replaced, so the row without fromSubject still lacks it.
    if (status.contains("fromSubject"))
        status.insert("fromSubject", m_subject);
    // Only the stranger row signs up a new account. The other rows send as the unit.
    const auto sender = stranger ? m_backend.signUp(u"status-stranger@example.com"_s) : m_unit;
    QVERIFY(sender.isValid());
    const auto reply = m_backend.http().post(m_backend.api(u"notifications/status"_s), BackendFixture::json(status),
        TestHttpClient::bearer(sender.accessToken));
    QCOMPARE(BackendFixture::errorOf(reply), expected);
}

QTEST_GUILESS_MAIN(DevBackendPushEventsTest)
#include "DevBackendPushEventsTest.moc"
