#pragma once

#include <QtGlobal>

#include <optional>

// A wall-clock time in milliseconds written into the top of a picture as a row of light and dark
// blocks, so that whoever decodes the picture on the same machine can tell how old it is. The row is
// framed by a light block before and a dark block after the bits, which tells a stamped picture
// from a black or foreign one. Blocks are large enough to survive lossy video coding.
class FrameStamp {
public:
    static constexpr int kBits = 48;
    static constexpr int kBlock = 12;
    static constexpr int kLeft = 8;
    // The picture must be at least this wide and kBlock high.
    static constexpr int kWidth = kLeft + (kBits + 2) * kBlock;

    // Into the luma plane of a planar YUV picture (I420 and the like).
    static void write(uchar* luma, int stride, qint64 milliseconds);
    // From an RGBA picture; nothing when the picture carries no stamp.
    static std::optional<qint64> read(const uchar* rgba, int stride, int width, int height);
    // From the luma plane of a planar YUV picture (what the station shows); nothing without a stamp.
    static std::optional<qint64> readLuma(const uchar* luma, int stride, int width, int height);
};
