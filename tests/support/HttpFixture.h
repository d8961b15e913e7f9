#pragma once

#include "LogCapture.h"

#include "app/SessionEnd.h"
#include "backend/http/HttpClient.h"
#include "backend/http/HttpClientSetup.h"
#include "backend/push/PushChannel.h"
#include "backend/repository/DeviceRepositoryImpl.h"
#include "backend/repository/StorageRepositoryImpl.h"
#include "backend/repository/SubjectsRepositoryImpl.h"
#include "backend/repository/UserRepositoryImpl.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "backend/storage/SignInState.h"
#include "backend/usecase/CleanDataUseCase.h"
#include "core/BuildVariant.h"
#include "core/ExecuteSafeAsync.h"
#include "core/ServiceRegistry.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <memory>

// The station's HTTP client as start-up builds it, pointed at a test server, with a preference
// store in a temporary directory, an ended session cleaned as start-up wires it, and a log capture. Leaves an empty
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
        client = getHttpClient(QStringLiteral("Wimsy Lite/9.9 linux/7"), store);
        // An ended session is cleaned as the running station cleans it; the fixture holds the use
        // case as the registry does (the client's listener holds it only weakly).
        cleanData = std::make_shared<CleanDataUseCase>(storage,
            std::make_shared<SubjectsRepositoryImpl>(client, store, storage),
            std::make_shared<DeviceRepositoryImpl>(client, store),
            std::make_shared<UserRepositoryImpl>(client, storage, store, std::make_shared<PushChannel>()),
            std::make_shared<SignInState>());
        cleanWhenSessionEnds(*client, cleanData);
    }
    ~HttpFixture()
    {
        cleanData.reset();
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
    std::shared_ptr<CleanDataUseCase> cleanData;
};
