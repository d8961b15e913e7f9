#include "backend/model/monitoring/MotionDetectionIntensity.h"

#include <QMetaEnum>

#include <stdexcept>

// Converts MotionDetectionIntensity to and from its enum key name through Qt's meta-enum data.
QString motionDetectionIntensityName(MotionDetectionIntensity intensity)
{
    return QLatin1String(QMetaEnum::fromType<MotionDetectionIntensity>().valueToKey(int(intensity)));
}

// Matching ignores case, so "HIGH" gives high, unlike cameraOrientationWithName, which needs an
// exact match.
MotionDetectionIntensity motionDetectionIntensityFromName(const QString& name)
{
    const QMetaEnum meta = QMetaEnum::fromType<MotionDetectionIntensity>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0)
            return MotionDetectionIntensity(meta.value(i));
    }
    // The enum has no fallback member, so an unmatched name throws std::invalid_argument with the
    // input in quotes.
    throw std::invalid_argument("unknown motion detection intensity \"" + name.toStdString() + "\"");
}
