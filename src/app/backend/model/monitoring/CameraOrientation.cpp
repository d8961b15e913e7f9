/*
 * Converts CameraOrientation to and from its enum key name through Qt's meta-enum data.
 */
#include "backend/model/monitoring/CameraOrientation.h"

#include <QMetaEnum>

#include <stdexcept>

QString cameraOrientationName(CameraOrientation orientation)
{
    return QLatin1String(QMetaEnum::fromType<CameraOrientation>().valueToKey(int(orientation)));
}

CameraOrientation cameraOrientationWithName(const QString& name)
{
    bool found = false;
    // keyToValue matches case-sensitively, so "Front" throws. The name is converted to Latin-1
    // before the lookup.
    const int value = QMetaEnum::fromType<CameraOrientation>().keyToValue(name.toLatin1().constData(), &found);
    if (!found)
        throw std::invalid_argument("unknown camera orientation \"" + name.toStdString() + "\"");
    return CameraOrientation(value);
}
