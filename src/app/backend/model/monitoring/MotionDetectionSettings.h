/*
 * Holds a camera unit's motion detection settings as a Qt gadget, which exposes each field as a
 * property and lets the struct be stored in QVariant. The with-methods return a changed copy and
 * leave the original untouched, so they can be chained.
 */
#pragma once

#include "backend/model/monitoring/MotionDetectionIntensity.h"

#include <QMetaType>

// The camera unit's motion detection: on or off, whether it records clips, sounds a siren, and how
// sensitive it is.
struct MotionDetectionSettings {
    Q_GADGET
    Q_PROPERTY(bool enable MEMBER enable)
    Q_PROPERTY(bool isSavingVideoEnabled MEMBER isSavingVideoEnabled)
    Q_PROPERTY(bool isMotionSirenEnabled MEMBER isMotionSirenEnabled)
    Q_PROPERTY(MotionDetectionIntensity motionDetectionIntensity MEMBER motionDetectionIntensity)
public:
    bool enable = false;
    bool isSavingVideoEnabled = false;
    bool isMotionSirenEnabled = false;
    MotionDetectionIntensity motionDetectionIntensity = MotionDetectionIntensity::medium;

    // Each with-method copies all fields and changes one. For example,
    // s.withEnable(true).withIntensity(MotionDetectionIntensity::high) keeps isSavingVideoEnabled
    // and isMotionSirenEnabled from s.
    MotionDetectionSettings withEnable(bool value) const
    {
        MotionDetectionSettings copy = *this;
        copy.enable = value;
        return copy;
    }
    MotionDetectionSettings withSavingVideo(bool value) const
    {
        MotionDetectionSettings copy = *this;
        copy.isSavingVideoEnabled = value;
        return copy;
    }
    MotionDetectionSettings withIntensity(MotionDetectionIntensity value) const
    {
        MotionDetectionSettings copy = *this;
        copy.motionDetectionIntensity = value;
        return copy;
    }
    // Equality compares all four fields, so a copy made with an unchanged value compares equal to
    // the original.
    bool operator==(const MotionDetectionSettings&) const = default;
};
Q_DECLARE_METATYPE(MotionDetectionSettings)
