#pragma once

#include <QObject>

// Where the unit's sound level comes from. Levels are in decibels relative to full scale, as whole
// numbers: -90 is silence to the station, -20 the loudest it shows.
class AudioLevelSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioLevelSource() override = default;

    // Starts measuring; a level is reported about every intervalMs. False when the source cannot run.
    virtual bool start(int intervalMs) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void levelMeasured(int level);
};
