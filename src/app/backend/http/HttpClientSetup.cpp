/*
 * Builds the HTTP client shared by all backend calls. configureHttpClient sets the build variant's
 * base URL, the time-outs, the default headers and TLS, then adds the interceptors. Their order
 * matters because fetch runs onRequest and onError in the order they were added. getHttpClient
 * creates a client without a parent and configures it in place.
 */
#include "backend/http/HttpClientSetup.h"

#include "backend/http/HttpClient.h"
#include "backend/http/interceptors/DeviceIdInterceptor.h"
#include "backend/http/interceptors/HttpLoggingInterceptor.h"
#include "backend/http/interceptors/RefreshTokenInterceptor.h"
#include "backend/http/interceptors/UserIdInterceptor.h"
#include "core/BuildVariant.h"
#include "core/platform/PlatformHelper.h"

#include <QCoreApplication>
#include <QRandomGenerator>

QString getUserAgent()
{
    QString version = QCoreApplication::applicationVersion();
    // Without an application version, the compile-time version is used.
    if (version.isEmpty())
        version = QStringLiteral(WIMSY_VERSION);
    return QCoreApplication::applicationName() + QLatin1Char('/') + version + QStringLiteral(" linux/")
        + QStringLiteral(WIMSY_BUILD_NUMBER);
}

QString generateRequestIdHeader()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString id = QStringLiteral("linux-");
    // Each character is drawn from 62 possible values, which gives 62^5, about 916 million,
    // possible ids.
    for (int i = 0; i < 5; ++i)
        id += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    return id;
}

void configureHttpClient(HttpClient& client, const QString& userAgent, std::shared_ptr<PreferenceStore> store)
{
    HttpClient::Options options;
    options.baseUrl = BuildVariant::current().baseUrl;
    options.connectTimeoutMs = 5000;
    options.receiveTimeoutMs = 30000;
    options.defaultHeaders = {
        { "Content-Type", "application/json" },
        { "Accept-Language", PlatformHelper::instance()->languageCode().toUtf8() },
        { "x-request-id", generateRequestIdHeader().toUtf8() },
        { "User-Agent", userAgent.toUtf8() },
    };
    options.ssl = HttpClient::sslConfiguration(qEnvironmentVariable("WIMSY_CA_FILE"));
    client.setOptions(std::move(options));

    client.addInterceptor(std::make_unique<DeviceIdInterceptor>());
    client.addInterceptor(std::make_unique<UserIdInterceptor>());
    client.addInterceptor(std::make_unique<HttpLoggingInterceptor>());
    // Session renewal is added last and gets the client itself, so device id, user id and logging
    // all see a failed call before renewal can replace its outcome.
    client.addInterceptor(std::make_unique<RefreshTokenInterceptor>(client, std::move(store)));
}

std::shared_ptr<HttpClient> getHttpClient(const QString& userAgent, std::shared_ptr<PreferenceStore> store)
{
    auto client = std::make_shared<HttpClient>();
    configureHttpClient(*client, userAgent, std::move(store));
    return client;
}
