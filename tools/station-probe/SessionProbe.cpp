/*
 * Reports one MasterSubject session as JSON event lines and drives its operations from script
 * commands. Property change signals feed a single deferred report, which is written only when the
 * serialized state differs from the last one written. A one-second timer adds media counters while
 * a peer connection exists. call() maps an operation name to the session's method, and small
 * argument readers turn malformed JSON into std::invalid_argument for the caller to report.
 */
#include "SessionProbe.h"

#include "EventLog.h"
#include "SubjectStateJson.h"

#include "features/monitoring/MasterSubject.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// Positions appear one-based in the messages: a missing index 0 gives "missing argument 1". When
// args is not an array, every argument counts as missing.
const Json& argument(const Json& args, std::size_t index)
{
    if (!args.is_array() || index >= args.size())
        throw std::invalid_argument("missing argument " + std::to_string(index + 1));
    return args[index];
}

bool flagArgument(const Json& args, std::size_t index = 0)
{
    const Json& value = argument(args, index);
    if (!value.is_boolean())
        throw std::invalid_argument("argument " + std::to_string(index + 1) + " must be true or false");
    return value.get<bool>();
}

int numberArgument(const Json& args, std::size_t index = 0)
{
    const Json& value = argument(args, index);
    if (!value.is_number_integer())
        throw std::invalid_argument("argument " + std::to_string(index + 1) + " must be a whole number");
    return value.get<int>();
}

QString textArgument(const Json& args, std::size_t index = 0)
{
    const Json& value = argument(args, index);
    if (!value.is_string())
        throw std::invalid_argument("argument " + std::to_string(index + 1) + " must be a text");
    return QString::fromStdString(value.get<std::string>());
}

// Looks the text up among the enumeration's key names through Qt's meta-object data, so E must be
// declared to it. An unmatched name throws rather than falling back to some default value.
template <typename E>
E enumArgument(const Json& args)
{
    const QString name = textArgument(args);
    bool found = false;
    const int value = QMetaEnum::fromType<E>().keyToValue(name.toLatin1().constData(), &found);
    if (!found)
        throw std::invalid_argument("unknown value \"" + name.toStdString() + "\"");
    return E(value);
}

// Each switch missing from the object keeps the default-constructed Notifications value, so
// {"childAwake":true} changes only that one. A present key with a non-boolean value makes
// nlohmann's value() throw its own type_error instead of std::invalid_argument.
Notifications notificationsArgument(const Json& args)
{
    const Json& value = argument(args, 0);
    if (!value.is_object())
        throw std::invalid_argument("the notification switches must be an object");
    Notifications notifications;
    notifications.unpluggedFromBatteryCharging
        = value.value("unpluggedFromBatteryCharging", notifications.unpluggedFromBatteryCharging);
    notifications.batteryLowLevel = value.value("batteryLowLevel", notifications.batteryLowLevel);
    notifications.childDisconnect = value.value("childDisconnect", notifications.childDisconnect);
    notifications.childAwake = value.value("childAwake", notifications.childAwake);
    notifications.motionDetected = value.value("motionDetected", notifications.motionDetected);
    return notifications;
}

} // namespace

SessionProbe::SessionProbe(QString subjectId, MasterSubject* subject, QObject* parent)
    : QObject(parent)
    , m_subjectId(std::move(subjectId))
    , m_subject(subject)
{
    // Starting at propertyOffset takes only the properties MasterSubject declares itself, not
    // those of its base classes. Each one with a notify signal is connected to scheduleState
    // through its QMetaMethod, which is why that slot is declared under Q_SLOTS.
    const QMetaObject* meta = m_subject->metaObject();
    const QMetaMethod schedule = metaObject()->method(metaObject()->indexOfSlot("scheduleState()"));
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            connect(m_subject, property.notifySignal(), this, schedule);
    }
    connect(m_subject, &MasterSubject::controlNotSent, this, [this](const QString& subtype) {
        EventLog::write({ { "event", "controlNotSent" }, { "subject", m_subjectId.toStdString() },
            { "subtype", subtype.toStdString() } });
    });
    connect(m_subject, &MasterSubject::disposed, this, [this] {
        m_mediaTimer.stop();
        EventLog::write({ { "event", "disposed" }, { "subject", m_subjectId.toStdString() } });
    });
    m_mediaTimer.setInterval(1000);
    connect(&m_mediaTimer, &QTimer::timeout, this, &SessionProbe::printMedia);
    m_mediaTimer.start();
    // Writes the first "state" line right away, so every subject has one even before anything
    // changes.
    printState();
}

SessionProbe::~SessionProbe() = default;

void SessionProbe::scheduleState()
{
    // Many values change with one message: one line for all of them.
    if (m_statePending)
        return;
    // Suppose one message changes five properties. The first signal queues a zero-delay single
    // shot and the other four return early, so one report runs once control is back in the event
    // loop.
    m_statePending = true;
    QTimer::singleShot(0, this, [this] {
        m_statePending = false;
        printState();
    });
}

void SessionProbe::printState()
{
    Json state = subjectStateJson(*m_subject);
    // subjectStateJson builds its keys in a fixed order, so equal values compare equal. An
    // unchanged state, for example after a value was set back to what it was, writes nothing.
    if (state == m_lastState)
        return;
    m_lastState = state;
    Json event = { { "event", "state" }, { "subject", m_subjectId.toStdString() } };
    // update() appends the state's keys after "event" and "subject", keeping their order in the
    // line.
    event.update(state);
    EventLog::write(event);
}

void SessionProbe::printMedia()
{
    // The remote sound and picture counts grow without announcing each buffer.
    if (!m_subject->peerConnection())
        return;
    EventLog::write({ { "event", "media" }, { "subject", m_subjectId.toStdString() },
        { "audioBuffers", m_subject->remoteAudioBuffers() }, { "videoFrames", m_subject->remoteVideoFrames() } });
}

Json SessionProbe::call(const std::string& name, const Json& args)
{
    MasterSubject& s = *m_subject;
    // The four start operations hand back the session's own answer as the result; every other
    // operation falls through to return null at the end.
    if (name == "startListening")
        return s.startListening(flagArgument(args));
    if (name == "startWatchingVideo")
        return s.startWatchingVideo(flagArgument(args));
    if (name == "startTalking")
        return s.startTalking(flagArgument(args));
    if (name == "startSendingVideo")
        return s.startSendingVideo(flagArgument(args));
    if (name == "initiatePeerConnection")
        s.initiatePeerConnection(textArgument(args));
    else if (name == "stopPeerConnection")
        s.stopPeerConnection();
    else if (name == "switchCamera")
        s.switchCamera();
    else if (name == "updateTorch")
        s.updateTorch(numberArgument(args));
    else if (name == "updateMotionDetection")
        s.updateMotionDetection(flagArgument(args));
    else if (name == "updateMotionDetectionIntensity")
        s.updateMotionDetectionIntensity(enumArgument<MotionDetectionIntensity>(args));
    else if (name == "updateMotionDetectionRecordSettings")
        s.updateMotionDetectionRecordSettings(flagArgument(args));
    else if (name == "updateNotificationsSettings")
        s.updateNotificationsSettings(notificationsArgument(args));
    else if (name == "updatePowerSaveMode")
        s.updatePowerSaveMode(flagArgument(args));
    else if (name == "updateLowDataMode")
        s.updateLowDataMode(flagArgument(args));
    else if (name == "updateVideoQuality")
        s.updateVideoQuality(enumArgument<VideoQuality>(args));
    else if (name == "updateAudioAnalysis")
        s.updateAudioAnalysis(flagArgument(args));
    else if (name == "updateAudioThreshold")
        s.updateAudioThreshold(numberArgument(args));
    else if (name == "updateNotificationVideoRecorded")
        s.updateNotificationVideoRecorded(flagArgument(args));
    else if (name == "updateSupportsSaveMode")
        s.updateSupportsSaveMode(flagArgument(args));
    else if (name == "updateActiveState")
        s.updateActiveState(enumArgument<ActiveState>(args));
    else if (name == "setCameras") {
        // Only the outer value is checked to be a list; each element goes to Camera::fromMap as
        // given.
        const Json& list = argument(args, 0);
        if (!list.is_array())
            throw std::invalid_argument("the cameras must be a list");
        QList<Camera> cameras;
        for (const Json& camera : list)
            cameras.append(Camera::fromMap(camera));
        s.setCameras(cameras);
    } else if (name == "updateCapabilities")
        s.updateCapabilities(Capabilities::fromMap(argument(args, 0)));
    else if (name == "dispose")
        s.dispose();
    else
        throw std::invalid_argument("unknown call \"" + name + "\"");
    return nullptr;
}
