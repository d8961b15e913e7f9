/*
 * Once QML has set the subjects and the component completes, parses each map into an ApiSubject
 * and starts a SubjectViewmodel for each subject not watched elsewhere. It then creates the
 * MasterViewmodel and registers it as MasterViewmodel and, if that succeeded, as
 * MonitoringSelection. Later calls stop or add subjects by id. The destructor stops and disposes
 * the models, disposes the master, unregisters it only when registered, and deletes the models it
 * made.
 */
#include "features/monitoring/screen/MasterScreenScope.h"

#include "core/ServiceRegistry.h"
#include "logging/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Goes through JSON text because ApiSubject reads an nlohmann json; an unreadable map is logged
// and skipped instead of failing the whole screen.
std::optional<ApiSubject> subjectFromMap(const QVariant& value)
{
    try {
        const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact);
        return ApiSubject::fromMap(nlohmann::ordered_json::parse(json.toStdString()));
    } catch (const std::exception& error) {
        Logger::error(LogType::flow, QStringLiteral("Monitoring skips a subject it cannot read: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

MasterScreenScope::MasterScreenScope(QObject* parent)
    : QObject(parent)
{
}

MasterScreenScope::~MasterScreenScope()
{
    // QPointer skips models already deleted, and disposed ones are not stopped or disposed twice.
    for (const QPointer<SubjectViewmodel>& model : std::as_const(m_subjectModels)) {
        if (model && !model->isDisposed()) {
            model->stopMonitoring();
            model->dispose();
        }
    }
    if (m_master) {
        m_master->dispose();
        // Only when its registration went through.
        if (m_masterRegistered) {
            ServiceRegistry::instance().unregisterInstance<MasterViewmodel>(m_master.get());
            ServiceRegistry::instance().unregisterInstance<MonitoringSelection>(m_master.get());
        }
    }
    // Deletes only the models this scope made that are still alive; null QPointers delete nothing.
    qDeleteAll(m_subjectModels);
}

void MasterScreenScope::setSubjects(const QVariantList& subjects)
{
    // Subjects are read once at componentComplete; once the master exists a new list is ignored.
    if (m_master) {
        Logger::warning(LogType::flow, QStringLiteral("The monitoring screen's subjects are set once"));
        return;
    }
    m_subjectMaps = subjects;
    Q_EMIT subjectsChanged();
}

void MasterScreenScope::componentComplete()
{
    QList<ApiSubject> subjects;
    for (const QVariant& map : std::as_const(m_subjectMaps)) {
        if (std::optional<ApiSubject> subject = subjectFromMap(map))
            subjects.append(*subject);
    }
    start(subjects);
}

void MasterScreenScope::start(const QList<ApiSubject>& subjects)
{
    for (const ApiSubject& subject : subjects)
        watch(subject.uuid);
    m_master = std::make_unique<MasterViewmodel>(subjects, MasterViewmodel::Services::fromRegistry());
    // The registry holds a non-owning shared_ptr whose deleter does nothing; m_master keeps
    // ownership, and the destructor unregisters before m_master deletes it.
    m_masterRegistered = ServiceRegistry::instance().registerSingletonSafe(
        std::shared_ptr<MasterViewmodel>(m_master.get(), [](MasterViewmodel*) {}));
    // A clicked alert selects its child here while the screen is open.
    if (m_masterRegistered)
        ServiceRegistry::instance().registerSingletonSafe(
            std::shared_ptr<MonitoringSelection>(m_master.get(), [](MonitoringSelection*) {}));
    Q_EMIT masterChanged();
}

void MasterScreenScope::watch(const QString& subjectId)
{
    if (SubjectViewmodel::registered(subjectId)) {
        // Another screen watches it already; this one shows that session.
        Logger::warning(LogType::flow, QStringLiteral("Subject ") + subjectId + QStringLiteral(" is watched already"));
        return;
    }
    auto* model = new SubjectViewmodel(subjectId, SubjectViewmodel::Services::fromRegistry());
    model->registerInRegistry();
    m_subjectModels.append(model);
}

SubjectViewmodel* MasterScreenScope::subject(const QString& subjectId) const
{
    // Looked up in the registry, so a subject another screen watches is returned too; a disposed
    // one counts as not watched.
    SubjectViewmodel* model = SubjectViewmodel::registered(subjectId);
    return model && !model->isDisposed() ? model : nullptr;
}

void MasterScreenScope::release(const QString& subjectId)
{
    // Goes through the registry, so a subject watch skipped because another screen held it is
    // stopped here as well.
    if (SubjectViewmodel* model = SubjectViewmodel::registered(subjectId)) {
        model->stopMonitoring();
        model->dispose();
    }
}

void MasterScreenScope::stopSubject(const QString& subjectId)
{
    release(subjectId);
    if (m_master) {
        m_master->removeSubject(subjectId);
        m_master->deselectSubject();
    }
}

void MasterScreenScope::stopAll()
{
    if (!m_master)
        return;
    // The master's subject list is left as it is; only the media and view models end.
    for (const ApiSubject& subject : m_master->currentSubjects())
        release(subject.uuid);
}

void MasterScreenScope::addSubjects(const QStringList& subjectIds)
{
    if (!m_master)
        return;
    // Ids another screen already watches are skipped by watch but still handed to the master.
    for (const QString& id : subjectIds)
        watch(id);
    m_master->addSubjects(subjectIds);
}

LivenessAlarm* MasterScreenScope::alarm() const
{
    // Looked up on each read; null while no LivenessAlarm is registered.
    return ServiceRegistry::instance().getIfRegistered<LivenessAlarm>().get();
}
