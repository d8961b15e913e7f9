/*
 * Turns a home event into the values the QML screen reads. The kind becomes its enum key name and
 * a log line. The subjects become variant maps by a round trip through their JSON, and the devices
 * become plain {uuid, name} maps.
 */
#include "features/home/HomeEvent.h"

#include <QJsonDocument>
#include <QMetaEnum>

QString HomeEvent::name() const
{
    // QMetaEnum gives the enumerator's key as text, for example Kind::SelectDevice gives
    // "SelectDevice". A value outside the enum has no key and gives an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(kind)));
}

QVariantList HomeEvent::subjectsValue() const
{
    QVariantList list;
    // Each subject is written to JSON and parsed back, so QML sees a map with the same field names
    // as the subject's JSON.
    for (const ApiSubject& subject : subjectList)
        list.append(QJsonDocument::fromJson(subject.toJson()).toVariant());
    return list;
}

QVariantList HomeEvent::devicesValue() const
{
    QVariantList list;
    for (const DeviceResponse& device : deviceList)
        list.append(QVariantMap { { QStringLiteral("uuid"), device.uuid }, { QStringLiteral("name"), device.name } });
    return list;
}

QString HomeEvent::description() const
{
    switch (kind) {
    case Kind::Logout:
        return QStringLiteral("Logout");
    case Kind::SelectDevice:
        return QStringLiteral("Show select device dialog");
    case Kind::SelectSubjects:
        return QStringLiteral("Show select subjects dialog");
    case Kind::StartMonitoringMulti:
        return QStringLiteral("Start monitoring multi subjects");
    case Kind::StartMonitoringSingle:
        return QStringLiteral("Start monitoring single subject");
    }
    // Reached only for a value outside the five kinds, which gives an empty log line.
    return {};
}
