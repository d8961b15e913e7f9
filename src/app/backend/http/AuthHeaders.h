#pragma once

#include "backend/http/RequestOptions.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

class PreferenceStore;

// Options that authenticate a call with this platform's API key ("X-API-Key").
RequestOptions withXApiKey();
// Options that authenticate a call with the stored access token; no stored token gives "Bearer ".
QCoro::Task<RequestOptions> withAuthorizationHeaders(PreferenceStore& store);
// "Bearer " followed by the token.
QString createBearerAccessToken(const QString& token);
// Options carrying exactly the given headers.
RequestOptions withHeaders(const QMap<QString, QString>& headers);
