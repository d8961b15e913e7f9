/*
 * Turns an AppError into the text and follow-up action of the QML error dialog, and carries out
 * that action. prepare logs the failure and makes the device repository forget its device id when
 * the backend reports deviceDoesNotExist. It takes the text from errorMessage. perform, called
 * after the dialog closes, starts endSession for EndSession. endSession cleans the app's data,
 * then sends the root router to /auth.
 */
#include "ui/dialogs/ErrorHandler.h"

#include "backend/http/exceptions/NotFoundException.h"
#include "backend/repository/DeviceRepository.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/Required.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "core/exceptions/UnauthorizedException.h"
#include "l10n/AppLocalizations.h"
#include "logging/Logger.h"
#include "logging/helper/Logger.h"
#include "ui/dialogs/ErrorMessage.h"
#include "ui/navigation/RouterConfiguration.h"

#include "core/ServiceRegistry.h"

#include <QCoroCore>
#include <QQmlEngine>

ErrorHandler::ErrorHandler(std::shared_ptr<CleanDataUseCase> cleanData, std::shared_ptr<DeviceRepository> devices,
    std::shared_ptr<RouterConfiguration> routerConfiguration, QObject* parent)
    : QObject(parent)
    , m_cleanData(required(std::move(cleanData), "ErrorHandler", "the clean-data use case"))
    , m_devices(required(std::move(devices), "ErrorHandler", "the device repository"))
    , m_routerConfiguration(required(std::move(routerConfiguration), "ErrorHandler", "the root router"))
{ }

ErrorHandler* ErrorHandler::create(QQmlEngine*, QJSEngine*)
{
    auto* handler = &ServiceRegistry::instance().get<ErrorHandler>();
    QQmlEngine::setObjectOwnership(handler, QQmlEngine::CppOwnership);
    return handler;
}

ErrorHandler::Action ErrorHandler::actionFor(const AppException& exception)
{
    // Only these two failures end the session; every other one just closes the dialog.
    if (dynamic_cast<const NoGroupIdFoundException*>(&exception)
        || dynamic_cast<const UnauthorizedException*>(&exception))
        return EndSession;
    return CloseDialog;
}

QVariantMap ErrorHandler::prepare(const AppError& error)
{
    // An empty error gives an empty message and CloseDialog, and is neither logged nor examined.
    if (!error.isValid())
        return { { QStringLiteral("message"), QString() }, { QStringLiteral("action"), int(CloseDialog) } };
    const AppException& exception = *error.exception();
    helper::Logger::error(LogType::error, QStringLiteral("handleError: ") + exception.text());

    // Both checks guard the dereference: a NotFoundException may carry no parsed error response.
    const auto* notFound = dynamic_cast<const NotFoundException*>(&exception);
    if (notFound && notFound->errorResponse()
        && notFound->errorResponse()->apiErrorCode() == ApiErrorCode::deviceDoesNotExist)
        m_devices->cleanDeviceId();

    return { { QStringLiteral("message"), errorMessage(exception) },
        { QStringLiteral("action"), int(actionFor(exception)) } };
}

QString ErrorHandler::text(const QString& key) const
{
    return AppLocalizations::of(this)->text(key);
}

void ErrorHandler::perform(int action)
{
    if (action == EndSession)
        QCoro::connect(endSession(), this, [] {});
}

QCoro::Task<void> ErrorHandler::endSession()
{
    const Result<void> cleaned = co_await m_cleanData->execute();
    // A failed clean-up is only logged; the router still goes to /auth.
    if (!cleaned.isSuccess())
        Logger::error(LogType::flow, QStringLiteral("Clean data failed: ") + cleaned.exceptionText());
    m_routerConfiguration->mainContext().go(QStringLiteral("/auth"));
}
