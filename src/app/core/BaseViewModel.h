#pragma once

#include "core/AppError.h"
#include "core/AutoCancelSubscriptionMixin.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

// Base of every view model: a loading flag, an error stream that replays its latest failure to each
// new listener, and the lifetime rule for operations in flight. A screen disposes its view model
// instead of deleting it; the object then goes away once its last operation has finished, and
// whatever those operations publish afterwards reaches nobody.
class BaseViewModel : public QObject, public AutoCancelSubscriptionMixin {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit BaseViewModel(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool isDisposed() const { return m_disposed; }
    const ExceptionPtr& latestError() const { return m_latestError; }

    // Calls onError with the latest failure (if any) and then with each new one.
    void listenErrors(const QObject* context, std::function<void(const ExceptionPtr&)> onError);

    // For screens: the latest failure to replay when they attach, or an invalid AppError.
    Q_INVOKABLE AppError lastError() const { return AppError(m_latestError); }

    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void loadingChanged();
    void error(const AppError& error);

protected:
    void setLoading(bool loading);
    void publishError(const ExceptionPtr& exception);

    // Runs one operation: loading is true while it runs; the view model outlives it.
    void run(std::function<QCoro::Task<void>()> operation);
    // The same without the loading flag, for a wait that is not the station's work (the user in
    // the browser); the operation may run() the work that follows.
    void runWithoutLoading(std::function<QCoro::Task<void>()> operation);

    virtual void onDispose() {}

private:
    void launch(std::function<QCoro::Task<void>()> operation, bool showsLoading);

    bool m_loading = false;
    bool m_disposed = false;
    int m_running = 0;
    ExceptionPtr m_latestError;
};
