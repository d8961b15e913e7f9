/*
 * Picks the tile's text key: the child's activity while connected, otherwise the connection status
 * itself.
 */
#include "features/monitoring/StatusText.h"

#include "l10n/AppLocalizations.h"

QString getStatusText(const AppLocalizations& texts, ConnectionStatus connection, ActiveState activity)
{
    if (connection == ConnectionStatus::connected)
        return texts.text(activeStateTextKey(activity));
    return texts.text(connectionStatusTextKey(connection));
}
