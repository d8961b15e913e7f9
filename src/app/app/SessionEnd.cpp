#include "app/SessionEnd.h"

#include "backend/http/HttpClient.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "logging/Logger.h"

#include <QCoroCore>

void cleanWhenSessionEnds(HttpClient& client, std::shared_ptr<CleanDataUseCase> cleanData)
{
    // Weakly: the use case holds the repositories, which hold the client; a strong reference here
    // would keep the whole graph (and the push channel's connection) alive after the registry let go.
    QObject::connect(&client, &HttpClient::sessionEnded, &client, [&client, weak = std::weak_ptr(cleanData)] {
        const auto cleanData = weak.lock();
        if (!cleanData)
            return;
        QCoro::connect(cleanData->execute(), &client, [](const Result<void>& cleaned) {
            if (!cleaned.isSuccess())
                Logger::error(LogType::http, QStringLiteral("Clean data failed: ") + cleaned.exceptionText());
        });
    });
}
