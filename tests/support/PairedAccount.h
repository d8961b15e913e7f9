#pragma once

#include "CameraUnitProcess.h"
#include "DevBackendProcess.h"
#include "MosquittoProcess.h"
#include "TestHttpClient.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// The parent's account on the development backend, with children and the camera units that joined
// it by pairing codes, on a broker the backend's server settings name. Every call goes to the
// backend's own API as another device or the test control would make it.
class PairedAccount {
public:
    static constexpr const char* kPassword = "Password-1";

    // Points the backend's server settings at the broker (both trust the broker's authority).
    PairedAccount(DevBackendProcess& backend, const MosquittoProcess& broker);

    bool useBroker();
    // A new account with this address and kPassword.
    QJsonObject createAccount(const QString& email);
    QString createSubject(const QString& groupId, const QString& name);
    // A code the signed-in device `deviceId` of the group hands out.
    QString pairingCode(const QString& deviceId, const QString& groupId);
    // A camera unit that joins the account with a new code and watches the subject; started and
    // registered (its device id in `unitId`). Extra arguments go to the unit.
    std::unique_ptr<CameraUnitProcess> pairUnit(const QString& stationId, const QString& groupId,
        const QString& subjectId, const QString& name, QString* unitId, QStringList extra = {});

    TestHttpClient control() const;

private:
    QJsonObject post(const QUrl& url, const QJsonObject& body, const TestHttpClient::Headers& headers = {});

    DevBackendProcess& m_backend;
    const MosquittoProcess& m_broker;
};
