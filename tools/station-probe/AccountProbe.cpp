/*
 * Drives the station's monitoring view models from a script for one signed-in account and reports
 * what they do as JSON events through EventLog. start signs in, configures discovery and builds a
 * MasterViewmodel over the requested subjects, with one ViewModelProbe for each subject it finds.
 * command then routes each scripted call either to a subject's probe or to masterCall. The
 * master's screen changes, rejections and errors are written as events when they arrive. stop,
 * which the destructor also runs, disposes the subject view models and the master; after that,
 * master calls throw "not watching".
 */
#include "AccountProbe.h"

#include "EventLog.h"

#include "backend/push/NotificationsService.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/repository/MqttSettingsRepository.h"
#include "backend/repository/SubjectsRepository.h"
#include "backend/repository/UserRepository.h"
#include "core/ExceptionText.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscoverer.h"
#include "features/monitoring/MasterViewmodel.h"
#include "features/monitoring/SubjectViewmodel.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// Reads args[index] as text. A value that is not an array, a missing position or a non-string
// value throws invalid_argument, counted from 1: index 0 reports "argument 1 must be a text".
// command turns that exception into a scriptError event.
QString textArgument(const Json& args, std::size_t index = 0)
{
    if (!args.is_array() || index >= args.size() || !args[index].is_string())
        throw std::invalid_argument("argument " + std::to_string(index + 1) + " must be a text");
    return QString::fromStdString(args[index].get<std::string>());
}

Json subjectJson(const ApiSubject& subject)
{
    return { { "uuid", subject.uuid.toStdString() }, { "name", subject.name.toStdString() } };
}

} // namespace

AccountProbe::AccountProbe(QString email, QString password, QStringList subjectIds, QObject* parent)
    : QObject(parent)
    , m_email(std::move(email))
    , m_password(std::move(password))
    , m_subjectIds(std::move(subjectIds))
{ }

AccountProbe::~AccountProbe()
{
    stop();
}

void AccountProbe::error(const QString& text)
{
    EventLog::write({ { "event", "error" }, { "text", text.toStdString() } });
}

QCoro::Task<bool> AccountProbe::start()
{
    auto& registry = ServiceRegistry::instance();
    // Each step needs the one before it: the device id is required to log in, and the login
    // supplies the group whose discovery settings and subjects are read next. Any failure writes
    // an error event and returns false before the master exists.
    const Result<QString> device = co_await registry.get<DeviceRepository>().getDeviceId();
    if (!device.isSuccess()) {
        error(QStringLiteral("registering the installation failed: ") + device.exceptionText());
        co_return false;
    }
    const Result<UserResponse> user = co_await registry.get<UserRepository>().login(*device.value(), m_email, m_password);
    if (!user.isSuccess()) {
        error(QStringLiteral("sign-in failed: ") + user.exceptionText());
        co_return false;
    }
    m_groupId = user.value()->groupUUID;
    // The settings value is used directly rather than through a Result, so a failure here arrives
    // as an exception and is caught.
    try {
        registry.get<DeviceDiscoverer>().setSettings(
            co_await registry.get<MqttSettingsRepository>().getMqttSettings(m_groupId));
    } catch (...) {
        error(QStringLiteral("joining discovery failed: ") + exceptionText(std::current_exception()));
        co_return false;
    }
    const Result<QList<ApiSubject>> all = co_await registry.get<SubjectsRepository>().getSubjects(m_groupId, false);
    if (!all.isSuccess()) {
        error(QStringLiteral("the subjects could not be read: ") + all.exceptionText());
        co_return false;
    }
    QList<ApiSubject> watched;
    // An id missing from the account is reported and skipped, so the master can watch fewer
    // subjects than requested. Each subject that is found also gets its own registered view model.
    for (const QString& id : std::as_const(m_subjectIds)) {
        const auto found = std::find_if(all.value()->cbegin(), all.value()->cend(),
            [&](const ApiSubject& subject) { return subject.uuid == id; });
        if (found == all.value()->cend()) {
            error(QStringLiteral("no subject ") + id + QStringLiteral(" in the account"));
            continue;
        }
        watched.append(*found);
        watch(id);
    }
    m_master = new MasterViewmodel(watched, MasterViewmodel::Services::fromRegistry());
    connect(m_master, &MasterViewmodel::screenStateChanged, this, &AccountProbe::printScreen);
    connect(m_master, &MasterViewmodel::rejectedMonitoring, this,
        [](const QString& reason) { EventLog::write({ { "event", "rejected" }, { "reason", reason.toStdString() } }); });
    m_master->listenErrors(this, [this](const ExceptionPtr& failure) { error(failure ? failure->text() : QString()); });
    // Writes the starting screen, which no signal has reported yet.
    printScreen();
    co_return true;
}

// registerInRegistry refuses a second view model for the same subject, for example when
// addSubjects names an id already watched. The new model is then disposed, and the existing probe
// stays.
void AccountProbe::watch(const QString& subjectId)
{
    auto* model = new SubjectViewmodel(subjectId, SubjectViewmodel::Services::fromRegistry());
    if (!model->registerInRegistry()) {
        error(QStringLiteral("a view model of ") + subjectId + QStringLiteral(" is registered already"));
        model->dispose();
        return;
    }
    m_subjects[subjectId] = std::make_unique<ViewModelProbe>(model);
}

void AccountProbe::printScreen()
{
    // Does nothing before start builds the master and after stop clears it. The subject field is
    // null when the screen holds no subject.
    if (!m_master)
        return;
    const ScreenState screen = m_master->screenState();
    Json subjects = Json::array();
    for (const ApiSubject& subject : m_master->currentSubjects())
        subjects.push_back(subjectJson(subject));
    EventLog::write({ { "event", "screen" }, { "kind", screen.isSingle() ? "single" : "grid" },
        { "subject", screen.subject ? Json(screen.subject->uuid.toStdString()) : Json() },
        { "hasOtherSubjects", screen.hasOtherSubjects }, { "subjects", subjects } });
}

// A command with a "subject" key goes to that subject's probe; every other command goes to
// masterCall. A missing "args" becomes an empty array. Any std::exception from either path,
// including an unknown subject or a bad argument, is written as a scriptError event with the whole
// command instead of propagating.
void AccountProbe::command(const Json& command)
{
    const std::string call = command.value("call", "");
    try {
        Json result;
        if (command.contains("subject")) {
            const auto found = m_subjects.find(QString::fromStdString(command.value("subject", "")));
            if (found == m_subjects.end())
                throw std::invalid_argument("unknown subject");
            result = found->second->call(call, command.value("args", Json::array()));
        } else {
            result = masterCall(call, command.value("args", Json::array()));
        }
        Json event { { "event", "called" }, { "call", call }, { "result", result } };
        if (command.contains("subject"))
            event["subject"] = command["subject"];
        EventLog::write(event);
    } catch (const std::exception& failure) {
        EventLog::write({ { "event", "scriptError" }, { "command", command }, { "reason", failure.what() } });
    }
}

Json AccountProbe::masterCall(const std::string& name, const Json& args)
{
    if (!m_master)
        throw std::invalid_argument("not watching");
    if (name == "selectSubject") {
        // A missing or null first argument clears the selection and returns null; otherwise the
        // call behaves like selectSubjectWithId.
        if (!args.is_array() || args.empty() || args[0].is_null()) {
            m_master->deselectSubject();
            return nullptr;
        }
        return m_master->selectSubjectWithId(textArgument(args));
    }
    if (name == "selectSubjectWithId")
        return m_master->selectSubjectWithId(textArgument(args));
    if (name == "addSubjects") {
        QStringList ids;
        // Each id gets its own view model before the master receives the whole list. These ids are
        // not added to m_subjectIds, so stop reaches them only through m_subjects.
        for (std::size_t i = 0; i < args.size(); ++i) {
            ids.append(textArgument(args, i));
            watch(ids.last());
        }
        m_master->addSubjects(ids);
    } else if (name == "removeSubject") {
        m_master->removeSubject(textArgument(args));
    } else if (name == "dispose") {
        stop();
    } else if (name == "push") {
        // Only the two kinds named in the error message are accepted; each is published locally
        // through NotificationsService.
        const QString kind = textArgument(args);
        auto& notifications = ServiceRegistry::instance().get<NotificationsService>();
        if (kind == QLatin1String("SubjectChanged"))
            notifications.publish(FcmMessage::subjectChanged());
        else if (kind == QLatin1String("GroupChanged"))
            notifications.publish(FcmMessage::groupChanged());
        else
            throw std::invalid_argument("push takes SubjectChanged or GroupChanged");
    } else {
        throw std::invalid_argument("unknown call \"" + name + "\"");
    }
    return nullptr;
}

void AccountProbe::stop()
{
    // The first pass stops monitoring and disposes the models of the ids given at construction.
    // The second pass disposes any model still registered for an id in m_subjects, which also
    // covers ids added by addSubjects. Both passes look models up through
    // SubjectViewmodel::registered, so an id with no registered model is skipped.
    for (const QString& id : std::as_const(m_subjectIds)) {
        if (SubjectViewmodel* model = SubjectViewmodel::registered(id)) {
            model->stopMonitoring();
            model->dispose();
        }
    }
    for (auto& [id, probe] : m_subjects) {
        if (SubjectViewmodel* model = SubjectViewmodel::registered(id))
            model->dispose();
    }
    if (m_master) {
        m_master->dispose();
        // Clearing the pointer makes later master calls throw and makes printScreen return without
        // writing.
        m_master = nullptr;
    }
}
