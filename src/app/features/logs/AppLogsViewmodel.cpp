#include "features/logs/AppLogsViewmodel.h"

#include "backend/repository/AppLogRepository.h"
#include "core/ServiceRegistry.h"
#include "logging/Logger.h"

AppLogsViewmodel::AppLogsViewmodel(QObject* parent)
    : AppLogsViewmodel(ServiceRegistry::instance().getShared<AppLogRepository>(), parent)
{ }

AppLogsViewmodel::AppLogsViewmodel(std::shared_ptr<AppLogRepository> repository, QObject* parent)
    : BaseViewModel(parent)
    , m_repository(std::move(repository))
{ }

void AppLogsViewmodel::componentComplete()
{
    // Declared inside its screen, the view model would die with the screen's items while a load is
    // still running. The screen disposes it instead, and it goes once the load has finished.
    setParent(nullptr);
}

void AppLogsViewmodel::load()
{
    run([this]() -> QCoro::Task<> {
        const Result<QString> result = co_await m_repository->generateAppLogs();
        if (!result.isSuccess()) {
            Logger::error(LogType::error, QStringLiteral("Unable to load app logs: ") + result.exceptionText());
            publishError(result.exception());
            co_return;
        }
        m_logs = *result.value();
        Q_EMIT logsChanged();
    });
}
