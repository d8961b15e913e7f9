#pragma once

#include <QObject>

// The picture the camera unit sends: basic is its low-resolution mode.
namespace VideoQualities {
Q_NAMESPACE
enum class VideoQuality { basic, hd };
Q_ENUM_NS(VideoQuality)
} // namespace VideoQualities
using VideoQuality = VideoQualities::VideoQuality;
