/*
 * Matches a name against the keys Qt registers for BatteryState, ignoring case, so "CHARGING"
 * gives charging; unmatched text gives unknown.
 */
#include "backend/model/monitoring/BatteryState.h"

#include <QMetaEnum>

BatteryState batteryStateFromName(const QString& name)
{
    const QMetaEnum meta = QMetaEnum::fromType<BatteryState>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0)
            return BatteryState(meta.value(i));
    }
    return BatteryState::unknown;
}
