#pragma once
// What a BMP's headers say about its pixels, read as written: the header
// kinds in use (OS/2 1.x and 2.x, Windows 3 to 5), the colour table that
// actually precedes the pixel data, and the channel masks.

#include "image/picture_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

enum class BmpCompression { None, Rle8, Rle4, Bitfields };

struct BmpLayout {
    int width = 0;
    int height = 0;        // always positive
    bool topDown = false;  // rows stored from the top
    int bitCount = 0;      // 1, 4, 8, 16, 24 or 32
    BmpCompression compression = BmpCompression::None;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha (16 and 32 bits)
    std::size_t paletteOffset = 0;
    int paletteEntries = 0;                // as many as fit before the pixel data
    int paletteEntrySize = 4;              // 3 in OS/2 1.x files
    std::size_t pixelOffset = 0;           // inside the bytes, at least one byte before the end
};

// The layout of the BMP in `bytes`; nothing when it is not a BMP we read, its
// headers or colour table are cut short, or no pixel byte follows them.
std::optional<BmpLayout> ReadBmpLayout(PictureBytes bytes);
