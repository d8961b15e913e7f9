/*
 * Maps a battery reading and a connectivity state to image paths and formats durations for the
 * counters, each a stateless lookup that QML calls through the singleton.
 */
#include "features/monitoring/screen/MonitoringLook.h"

#include "features/monitoring/TimeFormatting.h"

QString MonitoringLook::batteryIconFor(const Battery& battery)
{
    // Checked before the level, so a charging unit at 10 shows the charging icon.
    if (battery.state == BatteryState::charging)
        return QStringLiteral("assets/images/ic_battery_charging.svg");
    // Bands: 24 is dead, 25 to 49 low, 50 to 74 half, 75 to 89 the 75 icon, and 90 or more (above
    // 100 too) full.
    if (battery.level < 25)
        return QStringLiteral("assets/images/ic_battery_dead.svg");
    if (battery.level < 50)
        return QStringLiteral("assets/images/ic_battery_low.svg");
    if (battery.level < 75)
        return QStringLiteral("assets/images/ic_battery_50.svg");
    if (battery.level < 90)
        return QStringLiteral("assets/images/ic_battery_75.svg");
    return QStringLiteral("assets/images/ic_battery_full.svg");
}

QString MonitoringLook::connectivityIconFor(ConnectivityState state)
{
    switch (state) {
    case ConnectivityState::edge:
        return QStringLiteral("assets/images/ic_connectivity_edge.svg");
    case ConnectivityState::threeG:
        return QStringLiteral("assets/images/ic_connectivity_3g.svg");
    case ConnectivityState::lte:
        // lte uses the 4g picture.
        return QStringLiteral("assets/images/ic_connectivity_4g.svg");
    case ConnectivityState::fiveG:
        return QStringLiteral("assets/images/ic_connectivity_5g.svg");
    case ConnectivityState::wifi:
        return QStringLiteral("assets/images/ic_connectivity_wifi.svg");
    case ConnectivityState::ethernet:
        return QStringLiteral("assets/images/ic_connectivity_ethernet.svg");
    case ConnectivityState::vpn:
        return QStringLiteral("assets/images/ic_connectivity_vpn.svg");
    case ConnectivityState::p2p:
        return QStringLiteral("assets/images/ic_connectivity_p2p.svg");
    case ConnectivityState::unknown:
        // Unknown and any value outside the enum both fall through to the unknown icon.
        break;
    }
    return QStringLiteral("assets/images/ic_connectivity_unknown.svg");
}

QString MonitoringLook::duration(int seconds) const
{
    return formatDuration(seconds);
}
