#pragma once

#include "messaging/MqttSettings.h"

#include <QCoroTask>
#include <QString>

// Assembles what the broker connection is made from. A failure of any step throws.
class MqttSettingsRepository {
public:
    virtual ~MqttSettingsRepository() = default;

    // The account's connection: no subject, no role.
    virtual QCoro::Task<MqttSettings> getMqttSettings(QString groupId) = 0;
    // The connection of one watched subject's session.
    virtual QCoro::Task<MqttSettings> getSubjectMqttSettings(QString groupId, QString subjectId, DeviceRole role) = 0;
};
