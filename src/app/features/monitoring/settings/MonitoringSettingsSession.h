#pragma once

#include "features/monitoring/MasterSubject.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/settings/MonitoringSettingsViewmodel.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// What the settings dialogs of one subject work on, found by the subject id: the session of the
// watched subject, its subject view model and the settings view model. The settings dialog's one
// also registers the session as BaseSubject under the subject id (when that is free) for as long
// as it lives, so every screen inside finds this subject's session and never another child's.
//
// A control the camera unit could not be sent is reported once per burst: a drag of a slider
// fails many times in a row and the parent needs to read it once.
class MonitoringSettingsSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY subjectChanged)
    // Whether this one registers the session as BaseSubject (the settings dialog's does).
    Q_PROPERTY(bool registersSubject READ registersSubject WRITE setRegistersSubject NOTIFY subjectChanged)
    // Null when no subject with that id is watched.
    Q_PROPERTY(MasterSubject* subject READ subject NOTIFY subjectChanged)
    Q_PROPERTY(SubjectViewmodel* subjectViewModel READ subjectViewModel NOTIFY subjectChanged)
    // The settings view model registered for the subject when the subject id was set (the
    // settings screen makes it); null when there is none.
    Q_PROPERTY(MonitoringSettingsViewmodel* viewModel READ viewModel NOTIFY subjectChanged)
public:
    // Failures closer together than this are one burst.
    static constexpr int kBurstQuiet = 1500;

    explicit MonitoringSettingsSession(QObject* parent = nullptr);
    ~MonitoringSettingsSession() override;

    const QString& subjectId() const { return m_subjectId; }
    void setSubjectId(const QString& subjectId);
    bool registersSubject() const { return m_registersSubject; }
    void setRegistersSubject(bool registers);
    MasterSubject* subject() const { return m_subject; }
    SubjectViewmodel* subjectViewModel() const;
    bool registeredSubject() const { return m_registeredSubject != nullptr; }

    MonitoringSettingsViewmodel* viewModel() const;

    // One alert switch of the notifications dialog: "unpluggedFromBatteryCharging",
    // "batteryLowLevel", "childAwake", "childDisconnect" or "motionDetected"; the others keep theirs.
    Q_INVOKABLE void updateNotificationSwitch(const QString& name, bool value);

    // Ends the registration now (the dialog closed); destruction does the same.
    Q_INVOKABLE void release();

Q_SIGNALS:
    void subjectChanged();
    // The first control of a burst the unit could not be sent.
    void controlNotSentBurst(const QString& subtype);

private:
    void registerIfAsked();
    void onControlNotSent(const QString& subtype);

    QString m_subjectId;
    QPointer<MasterSubject> m_subject;
    bool m_registersSubject = false;
    // The session this one registered as BaseSubject, if it did.
    const BaseSubject* m_registeredSubject = nullptr;
    QTimer m_burst;
};
