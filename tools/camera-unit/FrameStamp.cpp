#include "FrameStamp.h"

#include <cstring>

namespace {
constexpr uchar kLightLuma = 235;
constexpr uchar kDarkLuma = 16;

// Block i of the row: 0 is the leading light block, 1..kBits the bits (most significant first), the
// last one the trailing dark block.
bool blockIsLight(int block, qint64 milliseconds)
{
    if (block == 0)
        return true;
    if (block == FrameStamp::kBits + 1)
        return false;
    return (milliseconds >> (FrameStamp::kBits - block)) & 1;
}
} // namespace

void FrameStamp::write(uchar* luma, int stride, qint64 milliseconds)
{
    for (int block = 0; block < kBits + 2; ++block) {
        const uchar value = blockIsLight(block, milliseconds) ? kLightLuma : kDarkLuma;
        for (int y = 0; y < kBlock; ++y)
            std::memset(luma + y * stride + kLeft + block * kBlock, value, kBlock);
    }
}

std::optional<qint64> FrameStamp::read(const uchar* rgba, int stride, int width, int height)
{
    if (width < kWidth || height < kBlock)
        return std::nullopt;
    const auto light = [&](int block) {
        const uchar* pixel = rgba + (kBlock / 2) * stride + (kLeft + block * kBlock + kBlock / 2) * 4;
        return (pixel[0] + pixel[1] + pixel[2]) / 3 > 128;
    };
    if (!light(0) || light(kBits + 1))
        return std::nullopt;
    qint64 milliseconds = 0;
    for (int block = 1; block <= kBits; ++block)
        milliseconds = (milliseconds << 1) | (light(block) ? 1 : 0);
    return milliseconds;
}
