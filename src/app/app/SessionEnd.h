#pragma once

#include <memory>

class CleanDataUseCase;
class HttpClient;

// A session the backend refused to renew is forgotten: the HTTP client only reports the end
// (HttpClient::sessionEnded); this runs the clean-up for it and logs a failure to clean.
void cleanWhenSessionEnds(HttpClient& client, std::shared_ptr<CleanDataUseCase> cleanData);
