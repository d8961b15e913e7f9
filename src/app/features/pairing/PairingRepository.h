#pragma once

#include "backend/model/pairing/PairingCodeResponse.h"
#include "core/Result.h"
#include "messaging/model/PairingRequest.h"
#include "messaging/model/PairingResponse.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// Joins a device to an account with a five-digit code, in either role:
// - producer: this station hands out a code and, on the account's pairing topic, answers the first
//   device that asks to join, once its user has decided;
// - consumer: this station enters another device's code and asks to join until it is answered.
// On success both sides take the account from the code's answer as their signed-in user.
//
// Every operation returns a Result and never throws. One run at a time: a new start replaces the
// run before it, and a stop also cancels a start that is still waiting for the backend.
class PairingRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PairingRepository() override = default;

    // Asks the backend for a code that joins this device's account (a new account without group)
    // and keeps it, with its answer, until the producer stops.
    virtual QCoro::Task<Result<PairingCodeResponse>> producePairingCode(
        QString deviceId, std::optional<QString> groupId)
        = 0;
    // The code kept by producePairingCode, if any.
    virtual std::optional<QString> pairingCode() const = 0;
    // Listens on the pairing topic of the code's account; fails with MqttDisconnectedException when
    // no code was produced.
    virtual QCoro::Task<Result<void>> startPairingAsProducer() = 0;
    // The producer user's answer to the request shown; nothing happens without one.
    virtual void confirmPairing() = 0;
    virtual void declinePairing() = 0;
    // Leaves the topic and deletes the kept code at the backend.
    virtual QCoro::Task<Result<void>> stopPairingAsProducer() = 0;

    // Consumes the code at the backend, then asks to join on the account's pairing topic every 2 s.
    virtual QCoro::Task<Result<void>> startPairingAsConsumer(QString code) = 0;
    // Always succeeds.
    virtual QCoro::Task<Result<void>> stopPairingAsConsumer() = 0;

    // The request shown to the producer's user, while one waits for an answer.
    virtual std::optional<PairingRequest> pairingRequest() const = 0;
    // The answer the consumer got, kept until it stops.
    virtual std::optional<PairingResponse> pairingResponse() const = 0;

Q_SIGNALS:
    void pairingRequestChanged();
    void pairingResponseChanged();
    // The pairing is complete and the account is stored as the signed-in user.
    void authEvent();
    // The pairing was agreed on but the account could not be stored: the run ends without authEvent.
    void pairingFailed(const ExceptionPtr& exception);
};
