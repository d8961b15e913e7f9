#pragma once

#include "shell/AppError.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

#include <functional>

// The decisions behind the one error dialog: what it says, what its button does. QML shows the
// dialog (Dialogs.handleError) and calls back here; the collaborators arrive as hooks, because the
// clean-up, the device store and the router are services of their own.
class QQmlEngine;
class QJSEngine;

class ErrorHandler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // QML takes the registered instance.
    static ErrorHandler* create(QQmlEngine*, QJSEngine*);

    enum Action { CloseDialog = 0, EndSession = 1 };
    Q_ENUM(Action)

    struct Hooks {
        std::function<QCoro::Task<void>()> cleanData;      // forgets the signed-in session
        std::function<void()> forgetDeviceId;              // the next start registers the device anew
        std::function<void(const QString& path)> replaceRoute; // on the root router
    };

    // Not default-constructible on purpose: Qt 6.4 prefers a default constructor over create(),
    // and QML would then make a second handler without hooks.
    explicit ErrorHandler(Hooks hooks, QObject* parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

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
    Hooks m_hooks;
};
