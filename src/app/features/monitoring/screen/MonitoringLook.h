#pragma once

#include "backend/model/monitoring/Battery.h"
#include "backend/model/monitoring/ConnectivityState.h"
#include "features/monitoring/screen/GridLayout.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The monitoring screen's rules of what to draw: the grid's layout and the top row's icons. Pure
// functions, so they are tested as tables; QML calls them through the singleton.
class MonitoringLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // A charging unit shows charging at any level; otherwise the level picks the picture.
    static QString batteryIconFor(const Battery& battery);
    static QString connectivityIconFor(ConnectivityState state);

    // QML hands the battery over as its level and state.
    Q_INVOKABLE QString batteryIcon(int level, int state) const { return batteryIconFor(Battery { level, BatteryState(state) }); }
    Q_INVOKABLE QString connectivityIcon(int state) const { return connectivityIconFor(ConnectivityState(state)); }
    // "HH:MM:SS" of the counters.
    Q_INVOKABLE QString duration(int seconds) const;
    Q_INVOKABLE GridLayout gridLayout(double width, double height, int count) const
    {
        return GridLayout::compute(width, height, count);
    }
};
