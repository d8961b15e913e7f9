#pragma once

#include <QString>

#include <optional>

// What the liveness alarm plays through: one chime per call.
class AlarmSound {
public:
    virtual ~AlarmSound() = default;
    // Starts one chime at full volume on the default output; the reason when it cannot.
    virtual std::optional<QString> play() = 0;
    // Cuts a chime that is still playing.
    virtual void stop() = 0;
};
