#pragma once

#include "LogCapture.h"

#include "backend/http/HttpClient.h"
#include "backend/http/HttpClientSetup.h"
#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "shell/BuildVariant.h"
#include "shell/ExecuteSafeAsync.h"
#include "shell/ServiceRegistry.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <memory>

// The station's HTTP client as start-up builds it, pointed at a test server, with a preference
// store in a temporary directory, the clean-data use case and a log capture. Leaves an empty
// registry behind.
class HttpFixture {
public:
    explicit HttpFixture(const QString& baseUrl)
    {
        ServiceRegistry::instance().reset();
        BuildVariant variant = BuildVariant::development();
        variant.baseUrl = baseUrl;
        initVariant(variant);
        logs = std::make_unique<LogCapture>();
        store = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("settings.ini")),
            std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json"))));
        ServiceRegistry::instance().registerSingletonSafe(store);
        auto storage = std::make_shared<StorageRepositoryImpl>(store);
        ServiceRegistry::instance().registerSingletonSafe<StorageRepository>(storage);
        ServiceRegistry::instance().registerSingletonSafe(std::make_shared<CleanDataUseCase>(storage));
        client = getHttpClient(QStringLiteral("Wimsy Lite/9.9 linux/7"), store);
    }
    ~HttpFixture()
    {
        client.reset();
        ServiceRegistry::instance().reset();
    }

    void put(const QString& key, const QString& value) { QCoro::waitFor(store->setString(key, value)); }
    std::optional<QString> get(const QString& key) { return QCoro::waitFor(store->getString(key)); }

    // Runs a request to its end and answers the result.
    template <typename T, typename Block> Result<T> run(Block block)
    {
        return QCoro::waitFor(executeSafeAsync<T>(std::move(block)));
    }

    // Whether any log line contains the text.
    bool logged(const QString& text) const { return logs->contains(text); }

    QTemporaryDir dir;
    std::unique_ptr<LogCapture> logs;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<HttpClient> client;
};
