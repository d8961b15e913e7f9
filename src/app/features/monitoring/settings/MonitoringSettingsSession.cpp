/*
 * Resolves a subject id to its MasterSubject, preferring a watched SubjectViewmodel's session over
 * a BaseSubject already in the registry, and, when asked, registers that session under the id. The
 * registration is kept by pointer and undone by release on a new id, when asking stops, when the
 * session is destroyed or disposed, and on destruction. controlNotSent is throttled by a
 * single-shot timer so only the first failure of a burst is emitted.
 */
#include "features/monitoring/settings/MonitoringSettingsSession.h"

#include "core/ServiceRegistry.h"

#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/settings/MonitoringSettingsViewmodel.h"
#include <QMetaProperty>

MonitoringSettingsSession::MonitoringSettingsSession(QObject* parent)
    : QObject(parent)
{
    m_burst.setSingleShot(true);
    m_burst.setInterval(kBurstQuiet);
}

MonitoringSettingsSession::~MonitoringSettingsSession()
{
    release();
}

void MonitoringSettingsSession::setSubjectId(const QString& subjectId)
{
    // The same id is resolved again only when the earlier session has gone.
    if (m_subjectId == subjectId && m_subject)
        return;
    // The old id's registration ends before a new one may be made.
    release();
    m_subjectId = subjectId;
    MasterSubject* session = nullptr;
    // A BaseSubject from the registry counts only when it is a MasterSubject; otherwise session
    // stays null.
    if (SubjectViewmodel* watched = SubjectViewmodel::registered(subjectId))
        session = watched->masterSubject();
    else
        session
            = qobject_cast<MasterSubject*>(ServiceRegistry::instance().getIfRegistered<BaseSubject>(subjectId).get());
    // Cuts every connection from the old session so its signals no longer release or report here.
    if (m_subject)
        disconnect(m_subject, nullptr, this, nullptr);
    m_subject = session;
    if (session) {
        // A session that goes while the dialog is open leaves no registration behind.
        connect(session, &QObject::destroyed, this, [this] { release(); });
        connect(session, &MasterSubject::disposed, this, [this] { release(); });
        connect(session, &MasterSubject::controlNotSent, this, &MonitoringSettingsSession::onControlNotSent);
    }
    registerIfAsked();
    Q_EMIT subjectChanged();
}

void MonitoringSettingsSession::setRegistersSubject(bool registers)
{
    if (m_registersSubject == registers)
        return;
    m_registersSubject = registers;
    if (registers)
        registerIfAsked();
    else
        release();
    Q_EMIT subjectChanged();
}

void MonitoringSettingsSession::registerIfAsked()
{
    // Registers at most once, and never a disposed session.
    if (!m_registersSubject || m_registeredSubject || !m_subject || m_subject->isDisposed())
        return;
    // The registry only points at the session; its subject view model owns it.
    MasterSubject* session = m_subject;
    // The registry may refuse, for instance when the id is taken; then nothing is recorded and
    // release does nothing.
    if (ServiceRegistry::instance().registerSingletonSafe(
            std::shared_ptr<BaseSubject>(session, [](BaseSubject*) {}), m_subjectId))
        m_registeredSubject = session;
}

SubjectViewmodel* MonitoringSettingsSession::subjectViewModel() const
{
    SubjectViewmodel* watched = SubjectViewmodel::registered(m_subjectId);
    // The watched view model only when it holds this very session, so a session found only in the
    // registry gets none.
    return watched && watched->masterSubject() == m_subject ? watched : nullptr;
}

MonitoringSettingsViewmodel* MonitoringSettingsSession::viewModel() const
{
    return MonitoringSettingsViewmodel::registered(m_subjectId);
}

void MonitoringSettingsSession::updateNotificationSwitch(const QString& name, bool value)
{
    if (!m_subject || m_subject->isDisposed())
        return;
    Notifications notifications = m_subject->currentNotificationsSettings();
    // The switch name is looked up as a Notifications property; an unknown name changes nothing.
    const int index = Notifications::staticMetaObject.indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return;
    Notifications::staticMetaObject.property(index).writeOnGadget(&notifications, value);
    m_subject->updateNotificationsSettings(notifications);
}

void MonitoringSettingsSession::release()
{
    if (!m_registeredSubject)
        return;
    // Only this registration (the pointer is compared, never used: the session may be gone).
    ServiceRegistry::instance().unregisterInstance<BaseSubject>(m_registeredSubject);
    m_registeredSubject = nullptr;
}

void MonitoringSettingsSession::onControlNotSent(const QString& subtype)
{
    // Each failure restarts the 1500 ms timer and only one arriving while it is idle starts a
    // burst, so failures 1 s apart stay one burst however long they go on.
    const bool first = !m_burst.isActive();
    m_burst.start();
    if (first)
        Q_EMIT controlNotSentBurst(subtype);
}
