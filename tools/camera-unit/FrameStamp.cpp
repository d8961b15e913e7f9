/*
 * Writes a millisecond time as a row of kBits+2 square blocks, starting kLeft pixels from the left
 * edge, and reads it back by sampling the centre of each block. write works on a luma plane. read
 * handles RGBA and readLuma handles luma, both through readBlocks, which rejects pictures too
 * small for the row or lacking the light-first, dark-last frame.
 */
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
    // Block 1 carries bit 47 and block 48 carries bit 0; for example, milliseconds 5 makes blocks
    // 46 and 48 light. Bits above 47 are not written.
    return (milliseconds >> (FrameStamp::kBits - block)) & 1;
}
} // namespace

void FrameStamp::write(uchar* luma, int stride, qint64 milliseconds)
{
    // The caller's plane must hold at least kWidth columns and kBlock rows at the given stride.
    for (int block = 0; block < kBits + 2; ++block) {
        const uchar value = blockIsLight(block, milliseconds) ? kLightLuma : kDarkLuma;
        for (int y = 0; y < kBlock; ++y)
            std::memset(luma + y * stride + kLeft + block * kBlock, value, kBlock);
    }
}

namespace {
// The stamp of a picture whose block centres `light` tells apart.
template <typename Light> std::optional<qint64> readBlocks(int width, int height, const Light& light)
{
    if (width < FrameStamp::kWidth || height < FrameStamp::kBlock)
        return std::nullopt;
    if (!light(0) || light(FrameStamp::kBits + 1))
        return std::nullopt;
    qint64 milliseconds = 0;
    // Bits are shifted in most significant first, the same order blockIsLight writes them.
    for (int block = 1; block <= FrameStamp::kBits; ++block)
        milliseconds = (milliseconds << 1) | (light(block) ? 1 : 0);
    return milliseconds;
}

int blockCentreX(int block)
{
    return FrameStamp::kLeft + block * FrameStamp::kBlock + FrameStamp::kBlock / 2;
}
} // namespace

std::optional<qint64> FrameStamp::read(const uchar* rgba, int stride, int width, int height)
{
    return readBlocks(width, height, [&](int block) {
        // The sample sits in the block's middle row and middle column, away from edges that lossy
        // coding blurs. The channel average is compared with 128, between the written levels 16
        // and 235, and the fourth (alpha) byte is ignored.
        const uchar* pixel = rgba + (kBlock / 2) * stride + blockCentreX(block) * 4;
        return (pixel[0] + pixel[1] + pixel[2]) / 3 > 128;
    });
}

std::optional<qint64> FrameStamp::readLuma(const uchar* luma, int stride, int width, int height)
{
    return readBlocks(
        width, height, [&](int block) { return luma[(kBlock / 2) * stride + blockCentreX(block)] > 128; });
}
