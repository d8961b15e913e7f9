/*
 * Watches one SubjectViewmodel and reports its screen values as "viewModel" lines, while a
 * SessionProbe member reports the view model's MasterSubject session. As in SessionProbe, changes
 * are coalesced into one deferred report and repeated values are dropped. call() forwards script
 * operations to the view model and refuses them once it is destroyed or disposed.
 */
#include "ViewModelProbe.h"

#include "EventLog.h"

#include "features/monitoring/SubjectViewmodel.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QTimer>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

template <typename E>
Json name(E value)
{
    return QMetaEnum::fromType<E>().valueToKey(int(value));
}

bool flagArgument(const Json& args)
{
    // Only the first element is read; any further arguments are ignored.
    if (!args.is_array() || args.empty() || !args[0].is_boolean())
        throw std::invalid_argument("argument 1 must be true or false");
    return args[0].get<bool>();
}

} // namespace

// m_session is built from the model's subject id and masterSubject(), so the session's "state",
// "media" and other lines come alongside this object's "viewModel" lines.
ViewModelProbe::ViewModelProbe(SubjectViewmodel* model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_subjectId(model->subjectId())
    , m_session(model->subjectId(), model->masterSubject())
{
    const QMetaMethod schedule = metaObject()->method(metaObject()->indexOfSlot("scheduleState()"));
    const QMetaObject* meta = model->metaObject();
    // Unlike SessionProbe, this starts at 0, so inherited properties with notify signals,
    // QObject's objectName among them, also schedule a report.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (meta->property(i).hasNotifySignal())
            connect(model, meta->property(i).notifySignal(), this, schedule);
    }
    printState();
}

void ViewModelProbe::scheduleState()
{
    if (m_statePending)
        return;
    m_statePending = true;
    QTimer::singleShot(0, this, [this] {
        m_statePending = false;
        printState();
    });
}

void ViewModelProbe::printState()
{
    // m_model is a QPointer and reads null once the view model is destroyed. A disposed model is
    // skipped too, so after dispose no further "viewModel" line is written.
    if (!m_model || m_model->isDisposed())
        return;
    const SubjectUiState ui = m_model->subjectUiState();
    Json state { { "connectionStatus", name(ui.connectionStatus) }, { "activeState", name(ui.activeState) },
        { "isConnecting", ui.isConnecting }, { "videoOn", m_model->videoOn() }, { "talkOn", m_model->talkOn() },
        { "talkWithVideoOn", m_model->talkWithVideoOn() }, { "muted", m_model->muted() },
        { "monitoringTime", m_model->monitoringTime() }, { "activityTime", m_model->activityTime() },
        { "monitoringTimeMinutes", m_model->monitoringTimeMinutes().toStdString() },
        { "statusText", m_model->statusText().toStdString() } };
    if (state == m_lastState)
        return;
    m_lastState = state;
    Json event { { "event", "viewModel" }, { "subject", m_subjectId.toStdString() } };
    event.update(state);
    EventLog::write(event);
}

Json ViewModelProbe::call(const std::string& name, const Json& args)
{
    // A gone or disposed model is reported like an unknown name, as std::invalid_argument, so a
    // caller catching that type handles both the same way.
    if (!m_model || m_model->isDisposed())
        throw std::invalid_argument("the subject's view model is disposed");
    SubjectViewmodel& model = *m_model;
    if (name == "switchVideoOn")
        model.switchVideoOn(flagArgument(args));
    else if (name == "switchTalk")
        model.switchTalk(flagArgument(args));
    else if (name == "switchTalkWithVideoOn")
        model.switchTalkWithVideoOn(flagArgument(args));
    else if (name == "switchMute")
        model.switchMute(flagArgument(args));
    else if (name == "switchCamera")
        model.switchCamera();
    else if (name == "switchTorch")
        model.switchTorch(flagArgument(args));
    else if (name == "switchMotionDetection")
        model.switchMotionDetection(flagArgument(args));
    else if (name == "stopMonitoring")
        model.stopMonitoring();
    else if (name == "dispose")
        model.dispose();
    else
        throw std::invalid_argument("unknown call \"" + name + "\"");
    return nullptr;
}
