/*
 * Drives a paired camera unit process through JSON commands and checks what the backend does with
 * them. initTestCase builds the state that all slots share: a station device with its account and
 * a subject, a second account's subject, a paired unit and an unregistered one, and a push socket
 * subscribed to the group topic and to the subject's alerts. Each slot sends a recordClip or alert
 * command and waits in the unit's event list from an index taken before sending. It then reads the
 * result from push messages, the subject's clip list, the backend's request journal or the
 * downloaded file, which GStreamer probes and decodes frame by frame. expiredSessionIsRenewed
 * invalidates the account's access tokens, so it is declared last.
 */
#include "AccountStack.h"
#include "CameraUnitProcess.h"
#include "FrameStamp.h"
#include "PairedAccount.h"
#include "PushSocket.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <memory>
#include <optional>

namespace {
using Event = CameraUnitProcess::Event;
using Json = nlohmann::ordered_json;

// The station account's e-mail; the foreign subject belongs to a second account with its own
// address.
const QString kEmail = QStringLiteral("clips@example.com");

// The nlohmann commands hold std::string values, so subject ids and status types are converted
// with this helper.
std::string text(const QString& value)
{
    return value.toStdString();
}

// An absent key or a non-string value gives an empty QString, so comparisons fail with a readable
// value instead of get throwing.
QString field(const Event& event, const char* key)
{
    const auto found = event.find(key);
    return found != event.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// What GStreamer's discoverer makes of a media file.
struct MediaInfo {
    // Set only when discovery failed; the other fields then keep their defaults.
    QString error;
    // The nanosecond duration divided by GST_SECOND, so 2000000000 ns gives 2.0.
    double seconds = 0;
    // Name of the first structure of the top-level caps, such as video/webm.
    QString container;
    // Each video stream's caps as gst_caps_to_string renders them, so tests can match a prefix and
    // fields such as width=(int)640.
    QStringList video;
    QStringList audio;
};

// The caller hands over ownership of the list, which is freed here; a stream without caps adds an
// empty string, so the count still matches the streams.
QStringList capsOf(GList* streams)
{
    QStringList list;
    for (GList* item = streams; item; item = item->next) {
        GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(item->data));
        // gst_caps_to_string returns a newly allocated string, which is copied into the QString
        // and then released with g_free.
        gchar* description = caps ? gst_caps_to_string(caps) : nullptr;
        list.append(QString::fromUtf8(description ? description : ""));
        g_free(description);
        if (caps)
            gst_caps_unref(caps);
    }
    // Freeing the list also drops each stream info it holds.
    gst_discoverer_stream_info_list_free(streams);
    return list;
}

// Probes a file synchronously, allowing 10 s for it. Any failure leaves a MediaInfo whose error
// names the stage and carries GLib's message when there is one.
MediaInfo discover(const QString& path)
{
    // The discoverer needs GStreamer initialised, and the test has no gst_init of its own.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    MediaInfo media;
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer) {
        media.error = QStringLiteral("no discoverer: ") + QString::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
        return media;
    }
    // The discoverer takes a URI, so the local path becomes a percent-encoded file: URL.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    // A returned info with any result other than OK counts as unreadable too, and error may then
    // be null.
    if (!info || gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
        media.error = QStringLiteral("not readable: ") + QString::fromUtf8(error ? error->message : "no details");
    } else {
        media.seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
        GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
        GstCaps* caps = top ? gst_discoverer_stream_info_get_caps(top) : nullptr;
        if (caps) {
            // Only the first structure is read; for a WebM file it names the container's media
            // type.
            media.container = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
            gst_caps_unref(caps);
        }
        if (top)
            gst_discoverer_stream_info_unref(top);
        media.video = capsOf(gst_discoverer_info_get_video_streams(info));
        media.audio = capsOf(gst_discoverer_info_get_audio_streams(info));
    }
    // The discover call may set error even when it returns an info; clearing a null error does
    // nothing.
    g_clear_error(&error);
    if (info)
        gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return media;
}

// The times stamped into the pictures of a WebM clip, in order, one for each frame (nothing for a
// frame without a stamp); empty with the reason in error when the clip cannot be decoded.
QList<std::optional<qint64>> frameStamps(const QString& path, QString* error)
{
    // Double quotes in the path are escaped, so the location stays one quoted property in the
    // launch description.
    QString location = path;
    location.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // Decodes only the VP8 track and converts each frame to RGBA, four bytes per pixel, for the
    // probe. The fakesink drops the frames without clock sync, so decoding is not held to real
    // time.
    const QString description = QStringLiteral("filesrc location=\"%1\" ! matroskademux ! vp8dec ! videoconvert "
                                               "! video/x-raw,format=RGBA ! fakesink name=out sync=false")
                                    .arg(location);
    // On a parse error the function returns early and drops any pipeline it got.
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
    if (parseError) {
        *error = QString::fromUtf8(parseError->message);
        g_error_free(parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        return {};
    }
    // The probe fills this list while this thread blocks on the bus; it is read only after the
    // pipeline is set to NULL.
    QList<std::optional<qint64>> stamps;
    // The probe sits on the sink pad of the sink named out, after the conversion, so it sees the
    // RGBA frames.
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    GstPad* pad = gst_element_get_static_pad(out, "sink");
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad* pad, GstPadProbeInfo* info, gpointer list) -> GstPadProbeReturn {
            // The current caps give stride, width and height. A frame whose caps cannot be parsed,
            // or whose buffer cannot be mapped, is left out of the list rather than added as
            // unstamped.
            GstCaps* caps = gst_pad_get_current_caps(pad);
            GstVideoInfo video;
            const bool known = caps && gst_video_info_from_caps(&video, caps);
            if (caps)
                gst_caps_unref(caps);
            GstMapInfo map;
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            if (known && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                // The first plane's stride is passed along with the width because rows may carry
                // padding beyond width × 4 bytes.
                static_cast<QList<std::optional<qint64>>*>(list)->append(
                    FrameStamp::read(map.data, GST_VIDEO_INFO_PLANE_STRIDE(&video, 0), GST_VIDEO_INFO_WIDTH(&video),
                        GST_VIDEO_INFO_HEIGHT(&video)));
                gst_buffer_unmap(buffer, &map);
            }
            return GST_PAD_PROBE_OK;
        },
        &stamps, nullptr);
    // The pipeline keeps the element and its pad, so the references from the two lookups can be
    // dropped before playing.
    gst_object_unref(pad);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks for up to 20 s until end of stream or an error; messages of other types are popped
    // and discarded.
    GstMessage* end
        = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // No message means the timeout passed first; an ERROR message means decoding failed.
    if (!end || GST_MESSAGE_TYPE(end) != GST_MESSAGE_EOS)
        *error = end ? QStringLiteral("decoding failed") : QStringLiteral("decoding did not end");
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    // Setting the state to NULL stops streaming before stamps is returned, so the probe cannot
    // append after this point.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    // The caller's error must start empty: it is written only on failure, and its emptiness
    // decides whether the stamps are returned.
    return error->isEmpty() ? stamps : QList<std::optional<qint64>>();
}

} // namespace

// A camera unit that joined an account with a pairing code records clips of its own picture and tone
// and uploads them for its subject, and sends alerts about its subject, with the session it got when
// it joined; the backend stores the clips and pushes the alerts to the stations that listen.
class CameraUnitClipsTest : public QObject {
    Q_OBJECT
private:
    // Backend and broker processes, started in initTestCase and stopped last in cleanupTestCase.
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    // Device uuid of the parent's station, which hands out the pairing code.
    QString m_stationId;
    QString m_userId;
    QString m_groupId;
    // The station account's bearer token, read from the account created in initTestCase.
    QString m_accessToken;
    // The subject the paired unit watches and whose alerts the station subscribes to.
    QString m_subject;
    // A subject of another account, which the paired unit claims to watch.
    QString m_foreignSubject;
    // Backend id of the paired unit, expected in the from field of its alerts.
    QString m_unitId;
    std::unique_ptr<CameraUnitProcess> m_unit;
    // A unit that never registered at the backend.
    std::unique_ptr<CameraUnitProcess> m_loneUnit;
    // Shared by all slots, so nextPush has to skip pushes of other types left by earlier tests.
    std::unique_ptr<PushSocket> m_channel;

    TestHttpClient::Headers stationAuth() const { return TestHttpClient::bearer(m_accessToken); }

    // The first event of the unit from index `from` on that matches, waiting for it; null when none came.
    static Event awaitEvent(
        CameraUnitProcess& unit, qsizetype from, const CameraUnitProcess::Predicate& matches, int timeoutMs = 30000)
    {
        // Each poll of qWaitFor rescans every event from `from` on, so an answer that came before
        // the call is still found. Passing the event count taken before sending keeps out answers
        // to earlier commands.
        Event found;
        const bool came = QTest::qWaitFor(
            [&] {
                const auto& all = unit.events();
                for (qsizetype i = from; i < all.size(); ++i) {
                    if (matches(all[i])) {
                        found = all[i];
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        // A default Event is null; callers test it with is_null or get empty strings through
        // field.
        return came ? found : Event();
    }
    // A scriptError matches only when it echoes exactly this command. Any clipUploaded or
    // alertSent matches, since those carry no copy of the command, so awaitEvent's start index is
    // what keeps earlier successes out.
    static CameraUnitProcess::Predicate answerTo(const Json& command)
    {
        return [command](const Event& event) {
            const std::string name = event.value("event", "");
            return (name == "scriptError" && event.value("command", Json()) == command) || name == "clipUploaded"
                || name == "alertSent";
        };
    }
    // The next push message of that type on the channel, acknowledging those before it.
    QJsonObject nextPush(const QString& type)
    {
        // Reads at most ten messages. An empty object from takeMessage ends the search and is
        // returned as it is, as is the result when no message of that type came among the ten.
        for (int i = 0; i < 10; ++i) {
            const QJsonObject data = m_channel->takeMessage();
            if (data.isEmpty() || data.value("messageType").toString() == type)
                return data;
        }
        return {};
    }
    // The clip's record in the subject's list, as a station reads it; empty when it is not listed.
    QJsonObject listedClip(const QString& objectUuid)
    {
        // Read with the station's bearer token, filtered by the subject's uuid in the query.
        QUrl url = m_stack.backend().apiUrl(QStringLiteral("subject/video/all"));
        url.setQuery(QStringLiteral("subject.uuid=") + m_subject);
        const auto reply = m_account->control().get(url, stationAuth());
        for (const auto& clip : reply.json().object().value(QStringLiteral("s3ContentResponseDtoList")).toArray()) {
            if (clip.toObject().value(QStringLiteral("objectUuid")).toString() == objectUuid)
                return clip.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // The order matters: the station device and its account give the group and token needed for
    // subjects, both subjects exist before pairing, and the channel is subscribed before any test
    // sends a command.
    void initTestCase()
    {
        // Fails early, naming the expected path, when the unit's executable does not exist.
        QVERIFY2(
            QFileInfo::exists(CameraUnitProcess::executablePath()), qPrintable(CameraUnitProcess::executablePath()));
        QString error;
        QVERIFY2(m_stack.start(&error), qPrintable(error));
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
        auto control = m_account->control();
        // Device registration is authorised by the API key, as no session exists yet.
        const auto apiKey = TestHttpClient::apiKey(m_stack.backend().apiKey());

        // The parent's station: a device with its own account and session.
        const auto device = control.post(m_stack.backend().apiUrl(QStringLiteral("devices")),
            QJsonDocument(QJsonObject { { "deviceType", "Mac" }, { "name", "Parent Mac" }, { "capabilities", "{}" } })
                .toJson(),
            apiKey);
        QCOMPARE(device.status, 200);
        m_stationId = device.json().object().value("uuid").toString();
        // Made through the control API and bound to the station device; its token serves as the
        // station's session from here on.
        const QJsonObject user = control
                                     .post(m_stack.backend().controlUrl(QStringLiteral("accounts")),
                                         QJsonDocument(QJsonObject { { "email", kEmail },
                                                           { "password", QLatin1String(PairedAccount::kPassword) },
                                                           { "deviceUUID", m_stationId } })
                                             .toJson())
                                     .json()
                                     .object();
        m_userId = user.value("appUserUUID").toString();
        m_groupId = user.value("groupUUID").toString();
        m_accessToken = user.value("token").toObject().value("accessToken").toString();
        QVERIFY2(!m_userId.isEmpty() && !m_groupId.isEmpty() && !m_accessToken.isEmpty(),
            QJsonDocument(user).toJson().constData());
        m_subject = m_account->createSubject(m_groupId, QStringLiteral("Ema"));
        QVERIFY(!m_subject.isEmpty());
        // A second account's subject. The paired unit is started with it too, so its commands
        // about that subject reach the backend and are refused there with 404.
        const QJsonObject stranger = m_account->createAccount(QStringLiteral("stranger@example.com"));
        m_foreignSubject = m_account->createSubject(stranger.value("groupUUID").toString(), QStringLiteral("Other"));
        QVERIFY(!m_foreignSubject.isEmpty());

        // The unit joins with a code the station hands out; it also claims the other account's subject.
        m_unit = m_account->pairUnit(m_stationId, m_groupId, m_subject, QStringLiteral("Nursery"), &m_unitId,
            { QStringLiteral("--subject"), m_foreignSubject });
        QVERIFY(!m_unitId.isEmpty());
        QVERIFY(m_unit->waitForEvent("ready"));
        // Started against the broker with the group and subject but never paired, so it holds no
        // backend session.
        m_loneUnit = std::make_unique<CameraUnitProcess>(
            CameraUnitProcess::argumentsFor(m_stack.broker(), m_groupId, QStringLiteral("lone-unit"), { m_subject }));
        QVERIFY(m_loneUnit->waitForEvent("ready"));

        // The station's push channel: the account's topic and the subject's alerts.
        m_channel = std::make_unique<PushSocket>(m_stack.backend().pushUrl(), m_stack.backend().sslConfiguration());
        QVERIFY(m_channel->open());
        // The token from hello addresses this socket; it is then registered as the station's push
        // token and subscribed to the subject.
        const QString token = m_channel->hello();
        QVERIFY(!token.isEmpty());
        QCOMPARE(control
                     .put(m_stack.backend().apiUrl(QStringLiteral("notifications/update")),
                         QJsonDocument(QJsonObject { { "fcmToken", token } }).toJson(), stationAuth())
                     .status,
            200);
        QCOMPARE(control
                     .post(m_stack.backend().apiUrl(QStringLiteral("notifications/subject_subscribe")),
                         QJsonDocument(QJsonObject { { "fcmToken", token }, { "subjectUUID", m_subject } }).toJson(),
                         stationAuth())
                     .status,
            200);
        // The group topic is what carries BROADCAST_VIDEO_UPLOADED. QTRY_VERIFY polls the
        // backend's registrations until the token is active for the group, so the first test does
        // not race the subscription.
        m_channel->send({ { "type", "subscribe" }, { "topic", m_groupId } });
        QTRY_VERIFY(PushSocket::isActive(
            control.get(m_stack.backend().controlUrl(QStringLiteral("push_registrations"))).json().object(), token,
            m_groupId));
    }

    // Prints both units' event logs only after a failed test function.
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            m_unit->printEvents();
            m_loneUnit->printEvents();
        }
    }

    // The channel is closed first and the stack last; a unit that fails to stop fails the test
    // case.
    void cleanupTestCase()
    {
        m_channel.reset();
        if (m_unit)
            QVERIFY(m_unit->stop());
        if (m_loneUnit)
            QVERIFY(m_loneUnit->stop());
        QVERIFY(m_stack.stop());
    }

    // Sends a 2 s clip command and checks each stage in turn: the unit still answers while
    // recording, the answer has exactly three keys, the push and the clip list agree on the
    // object, and the file is a VP8 and Opus WebM whose frames carry stamps.
    void recordedClipIsUploadedAsWebM()
    {
        // Events before this index belong to earlier tests.
        const qsizetype from = m_unit->events().size();
        const Json command { { "recordClip", { { "subject", text(m_subject) }, { "seconds", 2 } } } };
        // before and after bracket the command's run; the backend's createdAt and every frame
        // stamp must fall between them.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        m_unit->send(command);
        // Recording takes the clip's length in real time; the unit answers meanwhile, well before it ends.
        QElapsedTimer answering;
        answering.start();
        m_unit->send({ { "say", "pong" } });
        const Event pong = awaitEvent(*m_unit, from, [](const Event& event) {
            return event.value("event", "") == "published" && event.value("subtype", "") == "pong";
        });
        QVERIFY(!pong.is_null());
        // A pong within 1.5 s, while the 2 s recording is still running, shows that recording does
        // not hold up the unit's commands.
        QVERIFY2(answering.elapsed() < 1500, qPrintable(QString::number(answering.elapsed())));
        const Event uploaded = awaitEvent(*m_unit, from, answerTo(command));
        QCOMPARE(field(uploaded, "event"), QStringLiteral("clipUploaded"));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        // At least 2000 ms must pass, since recording runs for the clip's length in real time.
        QVERIFY(after - before >= 2000);
        QCOMPARE(field(uploaded, "subject"), m_subject);
        const QString objectUuid = field(uploaded, "objectUuid");
        QVERIFY(!objectUuid.isEmpty());
        // ordered_json keeps insertion order, so this checks the exact key order and that no other
        // keys are present.
        QCOMPARE(std::vector<std::string>({ "event", "subject", "objectUuid" }), [&] {
            std::vector<std::string> keys;
            for (const auto& item : uploaded.items())
                keys.push_back(item.key());
            return keys;
        }());

        // The station hears of it on the account's topic, with the time the recording began.
        const QJsonObject push = nextPush(QStringLiteral("BROADCAST_VIDEO_UPLOADED"));
        // The push's data field is a JSON document inside a string, so it is parsed a second time.
        const QJsonObject created = QJsonDocument::fromJson(push.value("data").toString().toUtf8()).object();
        QCOMPARE(created.value("objectUuid").toString(), objectUuid);
        QCOMPARE(created.value("subjectUuid").toString(), m_subject);
        const qint64 createdAt = created.value("createdAt").toInteger();
        QVERIFY2(createdAt >= before && createdAt <= after, qPrintable(QString::number(createdAt - before)));

        // The subject's clip list holds it, and its file is a WebM of the picture and the tone.
        const QJsonObject clip = listedClip(objectUuid);
        QVERIFY2(!clip.isEmpty(), qPrintable(objectUuid));
        QCOMPARE(clip.value("subjectUuid").toString(), m_subject);
        QCOMPARE(clip.value("contentType").toString(), QStringLiteral("video/webm"));
        // The file is fetched from the listed url without the bearer header.
        const auto file = m_account->control().get(QUrl(clip.value("url").toString()));
        QCOMPARE(file.status, 200);
        // The directory and the saved file are removed when the test function returns.
        QTemporaryDir dir;
        QFile saved(dir.filePath(QStringLiteral("clip.webm")));
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(file.body);
        saved.close();
        const MediaInfo media = discover(saved.fileName());
        QVERIFY2(media.error.isEmpty(), qPrintable(media.error));
        QCOMPARE(media.container, QStringLiteral("video/webm"));
        QCOMPARE(media.video.size(), 1);
        QVERIFY2(media.video.first().startsWith(QStringLiteral("video/x-vp8")), qPrintable(media.video.first()));
        QVERIFY2(media.video.first().contains(QStringLiteral("width=(int)640"))
                && media.video.first().contains(QStringLiteral("height=(int)360")),
            qPrintable(media.video.first()));
        QCOMPARE(media.audio.size(), 1);
        QVERIFY2(media.audio.first().startsWith(QStringLiteral("audio/x-opus")), qPrintable(media.audio.first()));
        // Allows 0.25 s either way, so a length from 1.75 to 2.25 s passes.
        QVERIFY2(qAbs(media.seconds - 2.0) < 0.25, qPrintable(QString::number(media.seconds)));

        // The unit's own picture: every frame stamped with the time it was taken, during the recording.
        QString decodeError;
        const auto stamps = frameStamps(saved.fileName(), &decodeError);
        QVERIFY2(decodeError.isEmpty(), qPrintable(decodeError));
        // 60 frames for 2 s: the test expects the unit to record at 30 frames per second.
        QCOMPARE(stamps.size(), 60);
        for (qsizetype i = 0; i < stamps.size(); ++i) {
            QVERIFY2(stamps[i], qPrintable(QStringLiteral("frame %1 carries no time").arg(i)));
            // Stamps are compared with the same millisecond clock as before and after; the message
            // shows the offset from before.
            QVERIFY2(*stamps[i] >= before && *stamps[i] <= after, qPrintable(QString::number(*stamps[i] - before)));
            // Stamps may repeat but may not go back, so equal neighbours pass.
            if (i > 0)
                QVERIFY(*stamps[i] >= *stamps[i - 1]);
        }
    }

    // One row per status type; each is sent as an alert and must come back unchanged in the push.
    void alertReachesTheSubjectListeners_data()
    {
        QTest::addColumn<QString>("statusType");
        for (const char* type : { "BABY_CRY_DETECTED", "NOISE_LEVEL_EXCEEDED", "MOTION_DETECTED", "LOW_BATTERY_LEVEL" })
            QTest::newRow(type) << QString::fromLatin1(type);
    }
    void alertReachesTheSubjectListeners()
    {
        QFETCH(QString, statusType);
        const qsizetype from = m_unit->events().size();
        const Json command { { "alert", { { "subject", text(m_subject) }, { "statusType", text(statusType) } } } };
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        m_unit->send(command);
        // The alertSent event must equal exactly these three keys and values; the message prints
        // the whole event.
        const Event sent = awaitEvent(*m_unit, from, answerTo(command));
        QVERIFY2(sent
                == Json(
                    { { "event", "alertSent" }, { "subject", text(m_subject) }, { "statusType", text(statusType) } }),
            sent.dump().c_str());
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        // Alerts reach the station as STATUS_MESSAGE pushes through its subscription to the
        // subject.
        const QJsonObject push = nextPush(QStringLiteral("STATUS_MESSAGE"));
        const QJsonObject status = QJsonDocument::fromJson(push.value("data").toString().toUtf8()).object();
        QCOMPARE(status.value("fromSubject").toString(), m_subject);
        QCOMPARE(status.value("statusType").toString(), statusType);
        // The alert's sender is the paired unit's backend id recorded when it joined.
        QCOMPARE(status.value("from").toString(), m_unitId);
        const qint64 createdAt = status.value("createdAt").toInteger();
        QVERIFY2(createdAt >= before && createdAt <= after, qPrintable(QString::number(createdAt - before)));
    }

    // Each row names the unit (true for the paired one, false for the lone one), the command text
    // with @subject and @foreign placeholders, the expected start of the error, and the status the
    // answer carries: -1 where the unit refuses before any request.
    void refusedCommands_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        // %2 is inserted as a raw JSON token, so rows can give 0, -3, 61, 1.5 or a quoted string.
        const QString clip = QStringLiteral(R"({"recordClip":{"subject":"%1","seconds":%2}})");
        const QString alert = QStringLiteral(R"({"alert":{"subject":"%1","statusType":"MOTION_DETECTED"}})");
        const QString seconds = QStringLiteral("recordClip: \"seconds\" must be a whole number from 1 to 60");
        QTest::newRow("clip of an unknown subject")
            << true << clip.arg(QStringLiteral("no-such-subject")).arg(2)
            << QStringLiteral("recordClip: the unit watches no subject no-such-subject") << -1;
        QTest::newRow("clip of 0 s") << true << clip.arg(QStringLiteral("@subject")).arg(0) << seconds << -1;
        QTest::newRow("clip of -3 s") << true << clip.arg(QStringLiteral("@subject")).arg(-3) << seconds << -1;
        QTest::newRow("clip of 61 s") << true << clip.arg(QStringLiteral("@subject")).arg(61) << seconds << -1;
        QTest::newRow("clip of 1.5 s") << true << clip.arg(QStringLiteral("@subject")).arg(1.5) << seconds << -1;
        // The two-argument arg fills %1 and %2 at once, putting the quoted "2" into the seconds
        // field.
        QTest::newRow("clip of \"2\" s") << true << clip.arg(QStringLiteral("@subject"), QStringLiteral("\"2\""))
                                         << seconds << -1;
        QTest::newRow("clip without a subject") << true << QStringLiteral(R"({"recordClip":{"seconds":2}})")
                                                << QStringLiteral("recordClip: \"subject\" must be a subject id") << -1;
        // The paired unit watches the foreign subject, so this request reaches the backend and is
        // refused there with 404.
        QTest::newRow("clip of another account's subject")
            << true << clip.arg(QStringLiteral("@foreign")).arg(1)
            << QStringLiteral("recordClip: the upload was answered with HTTP 404") << 404;
        // The lone unit never paired, so it refuses before sending anything.
        QTest::newRow("clip without a backend session")
            << false << clip.arg(QStringLiteral("@subject")).arg(2)
            << QStringLiteral("recordClip: the unit has no backend session") << -1;
        QTest::newRow("alert of an unknown subject")
            << true << alert.arg(QStringLiteral("no-such-subject"))
            << QStringLiteral("alert: the unit watches no subject no-such-subject") << -1;
        QTest::newRow("alert without a type") << true << QStringLiteral(R"({"alert":{"subject":"@subject"}})")
                                              << QStringLiteral("alert: \"statusType\" must be a status type") << -1;
        QTest::newRow("alert of another account's subject")
            << true << alert.arg(QStringLiteral("@foreign")) << QStringLiteral("alert: answered with HTTP 404") << 404;
        QTest::newRow("alert without a backend session")
            << false << alert.arg(QStringLiteral("@subject"))
            << QStringLiteral("alert: the unit has no backend session") << -1;
    }
    void refusedCommands()
    {
        QFETCH(bool, registered);
        QFETCH(QString, command);
        QFETCH(QString, error);
        QFETCH(int, status);
        // The lone unit serves only the rows without a backend session.
        CameraUnitProcess& unit = registered ? *m_unit : *m_loneUnit;
        // Placeholders are replaced before parsing, so the uuids end up inside the row's JSON
        // strings.
        command.replace(QStringLiteral("@subject"), m_subject).replace(QStringLiteral("@foreign"), m_foreignSubject);
        const Json sent = Json::parse(command.toStdString());
        const qsizetype from = unit.events().size();
        unit.send(sent);
        const Event answer = awaitEvent(unit, from, answerTo(sent));
        QCOMPARE(field(answer, "event"), QStringLiteral("scriptError"));
        // Only the start of the message is compared, since the unit may add details after it.
        QVERIFY2(field(answer, "error").startsWith(error), answer.dump().c_str());
        // A missing status key reads as -1, matching the rows that expect no HTTP answer.
        QCOMPARE(answer.value("status", -1), status);
        // Nothing reached the stations.
        QVERIFY(m_channel->staysQuiet());
    }

    // Last: the backend forgets the account's access tokens, which the station's session also uses.
    void expiredSessionIsRenewed()
    {
        // The control call answers with the number of tokens it expired; at least two must be
        // gone.
        const auto expired = m_account->control().post(
            m_stack.backend().controlUrl(QStringLiteral("users/%1/expire_access_tokens").arg(m_userId)), {});
        QCOMPARE(expired.status, 200);
        QVERIFY(expired.json().object().value("expired").toInt() >= 2);

        qsizetype from = m_unit->events().size();
        const Json alert { { "alert", { { "subject", text(m_subject) }, { "statusType", "CHARGER_REQUIRED" } } } };
        // Clearing the journal just before the alert leaves only the requests this alert caused.
        m_account->control().remove(m_stack.backend().controlUrl(QStringLiteral("requests")));
        m_unit->send(alert);
        // Despite the expired token, the alert is sent and its push still reaches the station.
        QCOMPARE(field(awaitEvent(*m_unit, from, answerTo(alert)), "event"), QStringLiteral("alertSent"));
        QCOMPARE(QJsonDocument::fromJson(nextPush(QStringLiteral("STATUS_MESSAGE")).value("data").toString().toUtf8())
                     .object()
                     .value("statusType")
                     .toString(),
            QStringLiteral("CHARGER_REQUIRED"));
        // Refused once, renewed, sent again.
        QStringList calls;
        for (const auto& entry :
            m_account->control().get(m_stack.backend().controlUrl(QStringLiteral("requests"))).json().array()) {
            const QJsonObject request = entry.toObject();
            // Keeps only calls to paths containing wimsy2-controller/; section(u'/', -2) keeps the
            // last two segments, so …/notifications/status becomes notifications/status.
            if (!request.value("path").toString().contains(QStringLiteral("wimsy2-controller/")))
                continue;
            calls.append(request.value("method").toString() + u' ' + request.value("path").toString().section(u'/', -2)
                + u' ' + QString::number(request.value("status").toInt()));
        }
        // The list must be exactly these three calls in this order, so an extra refresh or retry
        // fails the test.
        QCOMPARE(calls,
            QStringList({ QStringLiteral("POST notifications/status 401"), QStringLiteral("POST v1/refresh_token 200"),
                QStringLiteral("POST notifications/status 200") }));

        // A clip after the renewal checks that the upload also uses the renewed session.
        from = m_unit->events().size();
        const Json clip { { "recordClip", { { "subject", text(m_subject) }, { "seconds", 1 } } } };
        m_unit->send(clip);
        const Event uploaded = awaitEvent(*m_unit, from, answerTo(clip));
        QCOMPARE(field(uploaded, "event"), QStringLiteral("clipUploaded"));
        QCOMPARE(QJsonDocument::fromJson(
                     nextPush(QStringLiteral("BROADCAST_VIDEO_UPLOADED")).value("data").toString().toUtf8())
                     .object()
                     .value("objectUuid")
                     .toString(),
            field(uploaded, "objectUuid"));
    }
};

// Runs the slots in declaration order with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(CameraUnitClipsTest)
#include "CameraUnitClipsTest.moc"
