/*
 * Turns an AppError into the text and follow-up action of the QML error dialog, then carries out
 * that action. prepare logs the failure, forgets the device id when the backend reports a missing
 * device, and takes the text from errorMessage. perform runs after the dialog has closed and
 * starts endSession for EndSession. Each empty hook is skipped.
 */
#include "shell/ErrorHandler.h"

#include "l10n/AppLocalizations.h"
#include "logging/helper/Logger.h"
#include "shell/ErrorMessage.h"
#include "shell/exceptions/NoGroupIdFoundException.h"
#include "shell/exceptions/NotFoundException.h"
#include "shell/exceptions/UnauthorizedException.h"

#include "shell/ServiceRegistry.h"

#include <QCoroCore>
#include <QQmlEngine>

ErrorHandler::ErrorHandler(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

ErrorHandler* ErrorHandler::create(QQmlEngine*, QJSEngine*)
{
    // QML gets the registry's instance and not a new one; C++ ownership keeps the QML engine from
    // deleting it.
    auto* handler = &ServiceRegistry::instance().get<ErrorHandler>();
    QQmlEngine::setObjectOwnership(handler, QQmlEngine::CppOwnership);
    return handler;
}

ErrorHandler::Action ErrorHandler::actionFor(const AppException& exception)
{
    // Only these two failures end the session; every other failure just closes the dialog.
    if (dynamic_cast<const NoGroupIdFoundException*>(&exception) || dynamic_cast<const UnauthorizedException*>(&exception))
        return EndSession;
    return CloseDialog;
}

QVariantMap ErrorHandler::prepare(const AppError& error)
{
    if (!error.isValid())
        return {{QStringLiteral("message"), QString()}, {QStringLiteral("action"), int(CloseDialog)}};
    const AppException& exception = *error.exception();
    helper::Logger::error(LogType::error, QStringLiteral("handleError: ") + exception.text());

    const auto* notFound = dynamic_cast<const NotFoundException*>(&exception);
    // Needs all three: a not-found error, a parsed response whose code is deviceDoesNotExist, and
    // a set hook.
    if (notFound && notFound->errorResponse() && notFound->errorResponse()->apiErrorCode() == ApiErrorCode::deviceDoesNotExist
        && m_hooks.forgetDeviceId)
        m_hooks.forgetDeviceId();

    return {{QStringLiteral("message"), errorMessage(exception)}, {QStringLiteral("action"), int(actionFor(exception))}};
}

QString ErrorHandler::text(const QString& key) const
{
    return AppLocalizations::of(this)->text(key);
}

void ErrorHandler::perform(int action)
{
    // Starts endSession without waiting for it; the empty callback only gives the task the handler
    // as context.
    if (action == EndSession)
        QCoro::connect(endSession(), this, [] {});
}

QCoro::Task<void> ErrorHandler::endSession()
{
    if (m_hooks.cleanData)
        co_await m_hooks.cleanData();
    if (m_hooks.replaceRoute)
        m_hooks.replaceRoute(QStringLiteral("/auth"));
}
