#pragma once

#include "core/AppError.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class CleanDataUseCase;
class DeviceRepository;
class QQmlEngine;
class QJSEngine;
class RouterConfiguration;

// The decisions behind the one error dialog: what it says, what its button does. QML shows the
// dialog (Dialogs.handleError) and calls back here.

class ErrorHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // QML takes the registered instance.
    static ErrorHandler* create(QQmlEngine*, QJSEngine*);

    enum Action { CloseDialog = 0, EndSession = 1 };
    Q_ENUM(Action)

    // An ended session is cleaned, then the root router goes to the sign-in choice; a missing
    // device forgets the stored device id. Every collaborator is required (checked here, at
    // start-up). Not default-constructible on purpose: Qt 6.4 prefers a default constructor over
    // create(), and QML would then make a second handler.
    ErrorHandler(std::shared_ptr<CleanDataUseCase> cleanData, std::shared_ptr<DeviceRepository> devices,
        std::shared_ptr<RouterConfiguration> routerConfiguration, QObject* parent = nullptr);

    // Logs the failure and returns {"message": text, "action": Action}. A missing device also
    // forgets the stored device id here, before the dialog shows.
    Q_INVOKABLE QVariantMap prepare(const AppError& error);
    // A catalogue text for QML helpers outside any screen.
    Q_INVOKABLE QString text(const QString& key) const;
    // The dialog's button, after the dialog has closed.
    Q_INVOKABLE void perform(int action);

    static Action actionFor(const AppException& exception);
    QCoro::Task<void> endSession();

private:
    std::shared_ptr<CleanDataUseCase> m_cleanData;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<RouterConfiguration> m_routerConfiguration;
};
