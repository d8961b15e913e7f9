#pragma once

#include <QString>

#include <memory>

class HttpClient;
class PreferenceStore;

// "Wimsy Lite/1.0.0 linux/1": the application name, its version and the build number.
QString getUserAgent();
// "linux-" followed by five characters from a–z, A–Z and 0–9; one value per client, so every call
// of a process run carries the same request id.
QString generateRequestIdHeader();

// Sets the base URL, the time-outs, the default headers, TLS with the extra CA of WIMSY_CA_FILE and
// the interceptors in their order: device id, user id, logging, session renewal.
void configureHttpClient(HttpClient& client, const QString& userAgent, std::shared_ptr<PreferenceStore> store);
// The shared client for the build variant's backend, configured.
std::shared_ptr<HttpClient> getHttpClient(const QString& userAgent, std::shared_ptr<PreferenceStore> store);
