#include "image/bmp_decoder.h"

#include "image/bmp_layout.h"
#include "image/dib_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits by bit
// replication (a full 5-bit channel becomes 255, not 248).
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : m_mask(mask), m_shift(mask == 0 ? 0 : std::countr_zero(mask)),
          m_bits(mask == 0 ? 0 : std::bit_width(mask >> m_shift))
    {
    }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (m_bits == 0)
            return 0;
        const std::uint32_t value = (pixel & m_mask) >> m_shift;
        if (m_bits >= 8)
            return static_cast<std::uint8_t>(value >> (m_bits - 8));
        std::uint32_t wide = 0;
        for (int shift = 8 - m_bits; shift > -m_bits; shift -= m_bits)
            wide |= shift >= 0 ? value << shift : value >> -shift;
        return static_cast<std::uint8_t>(wide);
    }

private:
    std::uint32_t m_mask;
    int m_shift;
    int m_bits;
};

constexpr std::array<std::uint32_t, 4> kMasks555 = {0x7C00, 0x03E0, 0x001F, 0};

// The held depth: indexed and 24-bit pictures keep theirs, 5-5-5 pixels stay
// 16-bit, every other 16-bit layout and all 32-bit ones become 32.
int HeldBitsPerPixel(const BmpLayout& layout)
{
    if (layout.bitCount == 16)
        return layout.masks == kMasks555 ? 16 : 32;
    return layout.bitCount;
}

QVector<QRgb> ReadPalette(PictureBytes bytes, const BmpLayout& layout)
{
    QVector<QRgb> palette;
    for (int i = 0; i < layout.paletteEntries; ++i) {
        const std::size_t at = layout.paletteOffset + static_cast<std::size_t>(i * layout.paletteEntrySize);
        palette.push_back(qRgb(bytes[at + 2], bytes[at + 1], bytes[at]));
    }
    return palette;
}

// Widens `count` 16- or 32-bit pixels through the masks into B, G, R, A.
void WidenRow(const std::uint8_t* src, int count, const BmpLayout& layout, bool alpha, std::uint8_t* dst)
{
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]), opacity(layout.masks[3]);
    const int step = layout.bitCount / 8;
    for (int x = 0; x < count; ++x, src += step, dst += 4) {
        std::uint32_t pixel = static_cast<std::uint32_t>(src[0] | (src[1] << 8));
        if (step == 4)
            pixel |= static_cast<std::uint32_t>(src[2] << 16) | (static_cast<std::uint32_t>(src[3]) << 24);
        dst[0] = blue(pixel);
        dst[1] = green(pixel);
        dst[2] = red(pixel);
        dst[3] = alpha ? opacity(pixel) : 0xFF;
    }
}

// Uncompressed rows; a row cut short keeps the whole pixels it has.
void DecodeRows(PictureBytes bytes, const BmpLayout& layout, DibBuffer& out)
{
    const auto sourceStride = static_cast<std::size_t>(DibStride(layout.width, layout.bitCount));
    const std::size_t rowBytes = (static_cast<std::size_t>(layout.width) * layout.bitCount + 7) / 8;
    // 32-bit pixels always go through their masks, so the held alpha byte is
    // either the picture's alpha or opaque, never what the file had there.
    const bool widen = layout.bitCount == 32 || out.bitsPerPixel != layout.bitCount;
    for (int i = 0; i < layout.height; ++i) {
        const std::uint64_t start = layout.pixelOffset + static_cast<std::uint64_t>(i) * sourceStride;
        if (start >= bytes.size())
            break;
        std::size_t present = std::min<std::uint64_t>(rowBytes, bytes.size() - start);
        if (layout.bitCount >= 8)
            present -= present % static_cast<std::size_t>(layout.bitCount / 8);
        std::uint8_t* dst = out.Row(layout.topDown ? i : layout.height - 1 - i);
        if (widen)
            WidenRow(bytes.data() + start, static_cast<int>(present / (layout.bitCount / 8)), layout, out.hasAlpha, dst);
        else
            std::memcpy(dst, bytes.data() + start, present);
    }
}

void SetIndex(DibBuffer& out, int x, int y, unsigned index)
{
    std::uint8_t* row = out.Row(y);
    if (out.bitsPerPixel == 8) {
        row[x] = static_cast<std::uint8_t>(index);
        return;
    }
    const int shift = x % 2 == 0 ? 4 : 0;
    row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
}

// Run-length data, RLE8 or RLE4, from the bottom row up. Runs past the end of
// a row are clipped; a delta or end-of-line code skips pixels, which keep
// index 0; the data ending early just stops the picture there.
void DecodeRunLengths(PictureBytes bytes, const BmpLayout& layout, DibBuffer& out)
{
    const bool rle4 = layout.compression == BmpCompression::Rle4;
    int x = 0;
    int row = 0;  // counted from the bottom
    auto put = [&](unsigned index) {
        if (x < layout.width) {
            SetIndex(out, x, layout.height - 1 - row, index);
            ++x;
        }
    };
    auto nibbleOrByte = [rle4](std::uint8_t value, int i) -> unsigned {
        if (!rle4)
            return value;
        return i % 2 == 0 ? value >> 4 : value & 0x0Fu;
    };

    std::size_t at = layout.pixelOffset;
    while (row < layout.height && HasBytes(bytes, at, 2)) {
        const int count = bytes[at];
        const std::uint8_t value = bytes[at + 1];
        at += 2;
        if (count > 0) {  // a run of one index (RLE4: two alternating)
            for (int i = 0; i < count; ++i)
                put(nibbleOrByte(value, i));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta: right and up
            if (!HasBytes(bytes, at, 2))
                return;
            x = std::min(x + bytes[at], layout.width);
            row += bytes[at + 1];
            at += 2;
        } else {  // absolute run of `value` pixels, padded to 16 bits
            const std::size_t dataBytes = rle4 ? (value + 1u) / 2 : value;
            for (int i = 0; i < value; ++i) {
                const std::size_t offset = at + static_cast<std::size_t>(rle4 ? i / 2 : i);
                if (!HasBytes(bytes, offset, 1))
                    return;
                put(nibbleOrByte(bytes[offset], i));
            }
            at += (dataBytes + 1) & ~std::size_t{1};
        }
    }
}

}  // namespace

bool LooksLikeBmp(PictureBytes head)
{
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

std::int32_t DecodeBmp(PictureBytes bytes, std::uint64_t budget, DibBuffer& out)
{
    const std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
    if (!layout)
        return E_FAIL_STATUS;
    const int bits = HeldBitsPerPixel(*layout);
    if (const std::int32_t status = AllocateDib(layout->width, layout->height, bits, budget, out); status != S_OK_STATUS)
        return status;
    out.palette = ReadPalette(bytes, *layout);
    out.hasAlpha = bits == 32 && layout->compression == BmpCompression::Bitfields && layout->masks[3] != 0;
    if (layout->compression == BmpCompression::Rle8 || layout->compression == BmpCompression::Rle4)
        DecodeRunLengths(bytes, *layout, out);
    else
        DecodeRows(bytes, *layout, out);
    return S_OK_STATUS;
}
