#pragma once

#include "backend/model/monitoring/ActiveState.h"
#include "backend/model/monitoring/ConnectionStatus.h"

#include <QString>

class AppLocalizations;

// What a subject's tile says: once connected, whether the child is awake ("Awake", "Sleeping",
// "Disconnected"); before that, the connection ("Connecting", "Disconnected").
QString getStatusText(const AppLocalizations& texts, ConnectionStatus connection, ActiveState activity);
