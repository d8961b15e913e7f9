#pragma once

#include "core/BaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ChooseStartScreenUseCase;
class LocalizationScope;

// The splash: runs the start-up decision and says where the user starts. A failed step leaves its
// message for the splash to show with a way to try again.
class SplashViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
public:
    // Takes its use case and the catalogue from the service registry.
    explicit SplashViewModel(QObject* parent = nullptr);
    SplashViewModel(std::shared_ptr<ChooseStartScreenUseCase> chooseStartScreen,
        std::shared_ptr<LocalizationScope> localizations, QObject* parent = nullptr);

    // The message of the step that failed last, empty while none has failed.
    QString failure() const { return m_failure; }

    Q_INVOKABLE void loadSettings();

Q_SIGNALS:
    void navigateEvent(const QString& path);
    void failureChanged();

private:
    QCoro::Task<void> decide();

    std::shared_ptr<ChooseStartScreenUseCase> m_chooseStartScreen;
    std::shared_ptr<LocalizationScope> m_localizations;
    QString m_failure;
};
