#pragma once

#include "FrameStamp.h"

#include <QVideoFrame>

#include <optional>

// The wall-clock time the simulated camera unit stamped into a picture's top row, when the picture
// carries one (its test picture does once its video is on; its black frames do not).
inline std::optional<qint64> stampOf(const QVideoFrame& shown)
{
    QVideoFrame frame = shown;
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return std::nullopt;
    // The station shows planar YUV; a packed RGBA picture is read as such.
    const auto stamp = frame.pixelFormat() == QVideoFrameFormat::Format_RGBA8888
        ? FrameStamp::read(frame.bits(0), frame.bytesPerLine(0), frame.width(), frame.height())
        : FrameStamp::readLuma(frame.bits(0), frame.bytesPerLine(0), frame.width(), frame.height());
    frame.unmap();
    return stamp;
}
