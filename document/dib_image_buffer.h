#pragma once
// The pixel store behind CDibImage: a bottom-up bitmap whose rows are padded
// to 4 bytes, the layout the stretching copy and the callers' row walks expect.

#include <QColor>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <vector>

// Pictures whose pixel store would exceed this are refused as out of memory
// rather than risking the process on a hostile header (a GIF screen may claim
// 65535 x 65535).
inline constexpr std::size_t kMaxDibBytes = std::size_t{1} << 30;

struct DibBuffer {
    std::vector<std::uint8_t> bits;  // rows bottom-up, each `stride` bytes
    QVector<QRgb> palette;           // indexed pictures only, opaque colours
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;  // bytes per row, a multiple of 4
    bool hasAlpha = false;

    // Picture row y counted from the top.
    std::uint8_t* Row(int y) { return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride; }
    const std::uint8_t* Row(int y) const {
        return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    }
};

// Row size in bytes: width x bits per pixel taken up to the next multiple of 32 bits.
std::int64_t DibStride(std::int64_t width, int bitsPerPixel);

// Sizes `out` for a zeroed width x height picture. E_FAIL_STATUS for a size
// that is not a picture, E_OUTOFMEMORY_STATUS when the store cannot be had.
std::int32_t AllocateDib(int width, int height, int bitsPerPixel, DibBuffer& out);
