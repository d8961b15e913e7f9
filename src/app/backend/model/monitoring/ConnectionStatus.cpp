#include "backend/model/monitoring/ConnectionStatus.h"

// Maps a connection status to its catalogue key. Disconnected and any value outside the enum share
// the unknown-status key, while connected uses the plain "connected" key.
QString connectionStatusTextKey(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::connecting:
        return QStringLiteral("subject_status_connecting");
    case ConnectionStatus::connected:
        return QStringLiteral("connected");
    case ConnectionStatus::disconnected:
        break;
    }
    return QStringLiteral("subject_status_unknown");
}
