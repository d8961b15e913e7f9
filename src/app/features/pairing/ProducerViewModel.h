#pragma once

#include "core/BaseViewModel.h"

#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class PairingRepository;
class ProducePairingCodeUseCase;
class SignInState;

// Drives the screen that shows a code: produces it, listens for the device that enters it, passes
// on the user's answer and says how the screen ends once the pairing is complete. Disposing it stops
// the run, which deletes the code at the backend.
class ProducerViewModel : public BaseViewModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Empty until the backend has handed out the code.
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
public:
    // Takes its collaborators from the service registry.
    explicit ProducerViewModel(QObject* parent = nullptr);
    ProducerViewModel(std::shared_ptr<ProducePairingCodeUseCase> produceCode,
        std::shared_ptr<PairingRepository> repository, std::shared_ptr<SignInState> signInState,
        QObject* parent = nullptr);

    QString code() const { return m_code; }

    Q_INVOKABLE void getPairingCode();
    Q_INVOKABLE void confirmPairing();
    Q_INVOKABLE void declinePairing();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void codeChanged();
    // A device asks to join: the screen asks its user.
    void pairingRequested(const QString& deviceName);
    // The pairing is complete. With returnToCaller the user was signed in already (the devices
    // settings opened the screen), so the screen closes with true; otherwise it goes home.
    void pairingCompleted(bool returnToCaller);

protected:
    void onDispose() override;

private:
    void stopProducing();

    std::shared_ptr<ProducePairingCodeUseCase> m_produceCode;
    std::shared_ptr<PairingRepository> m_repository;
    std::shared_ptr<SignInState> m_signInState;
    QString m_code;
};
