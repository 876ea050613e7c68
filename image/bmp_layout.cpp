/*
 * Turns a BMP's headers into a BmpLayout: size, depth, compression kind, channel masks, where the
 * colour table is and how many entries it has, and where the pixel data starts. ReadBmpLayout
 * first checks the signature. It then tells the 12-byte OS/2 1.x header apart from the 16- to
 * 124-byte Windows and OS/2 2.x headers by size. It refuses any depth and compression pair the
 * decoder cannot handle, reads bit-field masks through ReadMasks, and finally settles the table
 * and pixel offsets. Every refusal returns nullopt, and an accepted layout always has at least one
 * byte at its pixel offset.
 */
#include "image/bmp_layout.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;    // OS/2 1.x: 16-bit sizes, 3-byte colours
constexpr std::uint32_t kInfoHeaderSize = 40;    // Windows 3
constexpr std::uint32_t kLargestHeaderSize = 124;  // Windows 5
// 54: bit-field masks stored inside a Windows header begin right after a 40-byte info header.
constexpr std::size_t kMaskOffset = kFileHeaderSize + kInfoHeaderSize;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

bool ValidDepth(int bitCount, std::uint32_t compression)
{
    switch (compression) {
    case kBiRgb:
        return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    case kBiRle8:
        return bitCount == 8;
    case kBiRle4:
        return bitCount == 4;
    case kBiBitfields:
    case kBiAlphaBitfields:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;  // embedded JPEG or PNG, OS/2 Huffman and RLE24, unknown kinds
    }
}

// Both bit-field codes map to Bitfields; ReadMasks still gets the raw code so it can tell whether
// alpha is required.
BmpCompression CompressionOf(std::uint32_t compression)
{
    switch (compression) {
    case kBiRle8: return BmpCompression::Rle8;
    case kBiRle4: return BmpCompression::Rle4;
    case kBiBitfields:
    case kBiAlphaBitfields: return BmpCompression::Bitfields;
    default: return BmpCompression::None;
    }
}

// The masks of a bit-field BMP and the offset after them: inside the Windows
// headers that hold them (52 bytes: red, green and blue; 56 and more: alpha
// too), else right after the header.
std::optional<std::size_t> ReadMasks(PictureBytes bytes, std::uint32_t headerSize, std::uint32_t compression,
                                     BmpLayout& layout)
{
    // With a 40-byte header and code 3, no masks sit in the header, so three are read at offset 54
    // and 66 is returned; with a 108-byte header all four are read at 54 and 122 is returned.
    const int needed = compression == kBiAlphaBitfields ? 4 : 3;
    int inHeader = 0;
    if (headerSize == 52)
        inHeader = 3;
    else if (headerSize == 56 || headerSize == 108 || headerSize == kLargestHeaderSize)
        inHeader = 4;
    const std::size_t afterHeader = kFileHeaderSize + headerSize;
    const bool fromHeader = inHeader >= needed;
    const std::size_t at = fromHeader ? kMaskOffset : afterHeader;
    const int count = fromHeader ? inHeader : needed;
    if (!HasBytes(bytes, at, 4 * static_cast<std::size_t>(count)))
        return std::nullopt;
    for (int i = 0; i < count; ++i)
        layout.masks[static_cast<std::size_t>(i)] = ReadLe32(bytes, at + 4 * static_cast<std::size_t>(i));
    // When the masks come from the header, the table begins right after the header; otherwise it
    // begins after the masks that follow it.
    return fromHeader ? afterHeader : afterHeader + 4 * static_cast<std::size_t>(count);
}

}  // namespace

std::optional<BmpLayout> ReadBmpLayout(PictureBytes bytes)
{
    // 18 bytes are needed: the file header plus the header-size field.
    if (!HasBytes(bytes, 0, kFileHeaderSize + 4) || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const std::uint32_t dataOffset = ReadLe32(bytes, 10);
    const std::uint32_t headerSize = ReadLe32(bytes, 14);
    BmpLayout layout;
    std::uint32_t compression = kBiRgb;
    std::uint32_t coloursUsed = 0;
    std::size_t afterHeader = kFileHeaderSize + headerSize;

    if (headerSize == kCoreHeaderSize) {
        if (!HasBytes(bytes, kFileHeaderSize, headerSize))
            return std::nullopt;
        layout.width = static_cast<int>(ReadLe16(bytes, 18));
        layout.height = static_cast<int>(ReadLe16(bytes, 20));
        layout.bitCount = static_cast<int>(ReadLe16(bytes, 24));
        // Core headers store 16-bit sizes and 3-byte colour entries.
        layout.paletteEntrySize = 3;
    } else if (headerSize >= 16 && headerSize <= kLargestHeaderSize) {
        // Windows 3 to 5, and OS/2 2.x, whose header may stop after any field.
        if (!HasBytes(bytes, kFileHeaderSize, headerSize))
            return std::nullopt;
        const auto width = static_cast<std::int32_t>(ReadLe32(bytes, 18));
        const auto height = static_cast<std::int32_t>(ReadLe32(bytes, 22));
        // This height cannot be negated as an int32_t.
        if (height == std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
        layout.width = width;
        layout.height = height < 0 ? -height : height;
        // A negative height means the rows are stored top row first.
        layout.topDown = height < 0;
        layout.bitCount = static_cast<int>(ReadLe16(bytes, 28));
        // Compression is read only when the header reaches bytes 30 to 33, which takes at least 20
        // header bytes; the used-colours count at 46 needs at least 36.
        compression = headerSize >= 20 ? ReadLe32(bytes, 30) : kBiRgb;
        coloursUsed = headerSize >= 36 ? ReadLe32(bytes, 46) : 0;
    } else {
        return std::nullopt;
    }
    if (layout.width <= 0 || layout.height <= 0 || !ValidDepth(layout.bitCount, compression))
        return std::nullopt;
    layout.compression = CompressionOf(compression);
    // Top-down pictures are accepted only uncompressed or with bit fields.
    if (layout.topDown && layout.compression != BmpCompression::None && layout.compression != BmpCompression::Bitfields)
        return std::nullopt;  // run-length data is defined bottom-up only

    if (layout.compression == BmpCompression::Bitfields) {
        const std::optional<std::size_t> after = ReadMasks(bytes, headerSize, compression, layout);
        if (!after)
            return std::nullopt;
        afterHeader = *after;
    } else if (layout.bitCount == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (layout.bitCount == 24 || layout.bitCount == 32) {
        layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }

    layout.paletteOffset = afterHeader;
    // The pixel data never starts before the end of the headers and masks, whatever the file's own
    // offset says.
    layout.pixelOffset = std::max<std::size_t>(dataOffset, afterHeader);
    if (layout.bitCount <= 8) {
        const std::uint32_t most = 1u << layout.bitCount;
        // A used-colours count of zero, or one above 2^bitCount, falls back to the full count; for
        // example a 4-bit picture gets 16.
        const std::uint32_t declared = coloursUsed > 0 && coloursUsed <= most ? coloursUsed : most;
        const auto entrySize = static_cast<std::uint32_t>(layout.paletteEntrySize);
        std::uint64_t entries = declared;
        if (dataOffset >= afterHeader)
            entries = std::min<std::uint64_t>(declared, (dataOffset - afterHeader) / entrySize);
        else  // an offset inside the headers is not believed: the pixels follow the table
            layout.pixelOffset = afterHeader + declared * entrySize;
        layout.paletteEntries = static_cast<int>(entries);
        // The whole table that is kept must be present in the bytes.
        if (!HasBytes(bytes, afterHeader, entries * entrySize))
            return std::nullopt;
    }
    if (!HasBytes(bytes, layout.pixelOffset, 1))
        return std::nullopt;  // not one byte of pixel data
    return layout;
}
