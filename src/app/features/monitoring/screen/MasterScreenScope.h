#pragma once

#include "features/monitoring/MasterViewmodel.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/liveness/LivenessAlarm.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// What the monitoring screen owns while it shows: its MasterViewmodel and one SubjectViewmodel per
// watched subject, each registered (the subject's under its id) so the settings dialogs find them.
// However the screen is left — stop dialog, back, a route change after an ended session — the
// scope goes with it and stops, disposes and unregisters everything, so no microphone or peer
// connection outlives the screen.
class MasterScreenScope : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The subjects to watch, as maps of their records ({uuid, name, avatarType}); read once.
    Q_PROPERTY(QVariantList subjects READ subjects WRITE setSubjects NOTIFY subjectsChanged)
    Q_PROPERTY(MasterViewmodel* master READ master NOTIFY masterChanged)
    // The station's liveness alarm (null where none is registered).
    Q_PROPERTY(LivenessAlarm* alarm READ alarm CONSTANT)
public:
    explicit MasterScreenScope(QObject* parent = nullptr);
    ~MasterScreenScope() override;

    QVariantList subjects() const { return m_subjectMaps; }
    void setSubjects(const QVariantList& subjects);
    MasterViewmodel* master() const { return m_master.get(); }
    LivenessAlarm* alarm() const;

    // The view model of a watched subject; null when it is not watched (any more).
    Q_INVOKABLE SubjectViewmodel* subject(const QString& subjectId) const;
    // Ends one subject's monitoring: media stopped, view model disposed and unregistered, the
    // subject removed from the screen.
    Q_INVOKABLE void stopSubject(const QString& subjectId);
    // Ends every subject's monitoring; the screen closes after.
    Q_INVOKABLE void stopAll();
    // Starts watching more subjects of the account.
    Q_INVOKABLE void addSubjects(const QStringList& subjectIds);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void subjectsChanged();
    void masterChanged();

private:
    void start(const QList<ApiSubject>& subjects);
    void watch(const QString& subjectId);
    void release(const QString& subjectId);

    QVariantList m_subjectMaps;
    std::unique_ptr<MasterViewmodel> m_master;
    bool m_masterRegistered = false;
    QList<QPointer<SubjectViewmodel>> m_subjectModels;
};
