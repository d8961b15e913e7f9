/*
 * Implements the view-model lifetime. launch counts the operations in flight in m_running, dispose
 * sets m_disposed and cuts all listeners, and whichever of the two runs last calls deleteLater.
 * setLoading and publishError stop emitting once the object is disposed. The error stream keeps
 * its latest failure so that listenErrors can replay it.
 */
#include "core/BaseViewModel.h"

#include <QCoroCore>
#include <QQmlEngine>

BaseViewModel::BaseViewModel(QObject* parent) : QObject(parent)
{
    // The screen decides when a view model goes, through dispose(); QML must not collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void BaseViewModel::listenErrors(const QObject* context, std::function<void(const ExceptionPtr&)> onError)
{
    // The stored failure is replayed before connecting, so a failure published during the call is
    // not delivered twice.
    if (m_latestError)
        onError(m_latestError);
    remember(connect(this, &BaseViewModel::error, context, [onError](const AppError& error) { onError(error.exception()); }));
}

void BaseViewModel::setLoading(bool loading)
{
    // After disposal no signal is emitted, and setting the same value again emits nothing.
    if (m_disposed || m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void BaseViewModel::publishError(const ExceptionPtr& exception)
{
    // A null exception is ignored and keeps the previous latest error for replay.
    if (m_disposed || !exception)
        return;
    m_latestError = exception;
    Q_EMIT error(AppError(exception));
}

void BaseViewModel::run(std::function<QCoro::Task<void>()> operation)
{
    launch(std::move(operation), true);
}

void BaseViewModel::runWithoutLoading(std::function<QCoro::Task<void>()> operation)
{
    launch(std::move(operation), false);
}

void BaseViewModel::launch(std::function<QCoro::Task<void>()> operation, bool showsLoading)
{
    // The count rises before the operation starts, so a dispose() while it runs does not delete
    // the object under it.
    ++m_running;
    if (showsLoading)
        setLoading(true);
    auto task = [](BaseViewModel* self, std::function<QCoro::Task<void>()> op, bool showsLoading) -> QCoro::Task<void> {
        co_await op();
        if (showsLoading)
            self->setLoading(false);
        // The last operation to finish after dispose deletes the object. Example: two running,
        // dispose leaves the count at 2; the first to finish brings it to 1, the second to 0, and
        // the second deletes.
        if (--self->m_running == 0 && self->m_disposed)
            self->deleteLater();
    }(this, std::move(operation), showsLoading);
    // QCoro runs the task to completion without anyone awaiting it; the continuation is empty and
    // is tied to this object.
    QCoro::connect(std::move(task), this, [] {});
}

void BaseViewModel::dispose()
{
    if (m_disposed)
        return;
    // onDispose runs while m_disposed is still false, so a subclass can still set loading or
    // publish from it.
    onDispose();
    m_disposed = true;
    cancelAllSubscriptions();
    // Every receiver of error and loadingChanged is cut, QML bindings included, not only the
    // connections kept by the mixin.
    disconnect(this, &BaseViewModel::error, nullptr, nullptr);
    disconnect(this, &BaseViewModel::loadingChanged, nullptr, nullptr);
    if (m_running == 0)
        deleteLater();
}
