#pragma once

#include "core/BaseViewModel.h"

#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class PairingRepository;
class SignInState;

// Drives the screen where the user enters another device's code: each complete code starts an
// attempt (a newer one replaces an older one still under way), then the view model waits for the
// other device's answer. Disposing it stops the run.
class ConsumerViewModel : public BaseViewModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The backend took the code; the other device has not answered yet. There is no time limit:
    // leaving the screen ends the wait.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    static constexpr int codeLength = 5;

    // Takes its collaborators from the service registry.
    explicit ConsumerViewModel(QObject* parent = nullptr);
    ConsumerViewModel(std::shared_ptr<PairingRepository> repository, std::shared_ptr<SignInState> signInState,
        QObject* parent = nullptr);

    bool waiting() const { return m_waiting; }

    // The code input's callback: a code of five characters starts an attempt.
    Q_INVOKABLE void codeChanged(const QString& code);
    // After a refusal: no more waiting, the run ends.
    Q_INVOKABLE void stopPairing();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void waitingChanged();
    // The other device's user declined.
    void pairingDeclined();
    // Accepted and signed in: the screen goes home.
    void paired();

protected:
    void onDispose() override;

private:
    void setWaiting(bool waiting);

    std::shared_ptr<PairingRepository> m_repository;
    std::shared_ptr<SignInState> m_signInState;
    // Counts attempts, so the result of one that a newer code replaced is dropped.
    quint64 m_attempt = 0;
    bool m_waiting = false;
};
