#pragma once

#include "backend/model/device/DeviceResponse.h"
#include "backend/model/subject/ApiSubject.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// One thing the home screen is to do next, said once by its view model: go to the sign-in choice,
// ask which camera unit should watch a subject, ask which subjects to watch, or open monitoring.
class HomeEvent {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    // The kind's name ("Logout", "SelectDevice", ...), for the screen.
    Q_PROPERTY(QString name READ name)
    // The subjects to monitor as the monitoring screen takes them (maps of their records); the one
    // subject of SelectDevice and StartMonitoringSingle.
    Q_PROPERTY(QVariantList subjects READ subjectsValue)
    // SelectDevice: the online devices to choose from, each {uuid, name}.
    Q_PROPERTY(QVariantList devices READ devicesValue)
public:
    enum class Kind { Logout, SelectDevice, SelectSubjects, StartMonitoringMulti, StartMonitoringSingle };
    Q_ENUM(Kind)

    Kind kind = Kind::Logout;
    QList<ApiSubject> subjectList;
    QList<DeviceResponse> deviceList;

    static HomeEvent logout() { return { Kind::Logout, {}, {} }; }
    static HomeEvent selectDevice(ApiSubject subject, QList<DeviceResponse> onlineDevices)
    {
        return { Kind::SelectDevice, { std::move(subject) }, std::move(onlineDevices) };
    }
    static HomeEvent selectSubjects() { return { Kind::SelectSubjects, {}, {} }; }
    static HomeEvent startMonitoringMulti(QList<ApiSubject> subjects)
    {
        return { Kind::StartMonitoringMulti, std::move(subjects), {} };
    }
    static HomeEvent startMonitoringSingle(ApiSubject subject)
    {
        return { Kind::StartMonitoringSingle, { std::move(subject) }, {} };
    }

    QString name() const;
    QVariantList subjectsValue() const;
    QVariantList devicesValue() const;
    // The log line of the screen's reaction.
    QString description() const;

    bool operator==(const HomeEvent&) const = default;
};

Q_DECLARE_METATYPE(HomeEvent)
