#include "app/SessionEnd.h"

#include "backend/http/HttpClient.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "logging/Logger.h"

#include <QCoroCore>

void cleanWhenSessionEnds(HttpClient& client, std::shared_ptr<CleanDataUseCase> cleanData)
{
    QObject::connect(&client, &HttpClient::sessionEnded, &client, [&client, cleanData] {
        QCoro::connect(cleanData->execute(), &client, [](const Result<void>& cleaned) {
            if (!cleaned.isSuccess())
                Logger::error(LogType::http, QStringLiteral("Clean data failed: ") + cleaned.exceptionText());
        });
    });
}
