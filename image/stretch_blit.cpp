/*
 * Copies a bitmap through a nearest-neighbour mapping into an ARGB32 image covering only the
 * visible part of the destination. StretchNearest clips the visible rectangle to the destination
 * and builds one column map and one row map with SampleMap. SampleRow then decodes each mapped
 * pixel by the bitmap's bit depth. Positions mapping outside the bitmap become fully transparent,
 * and palette indices past the palette come out black.
 */
#include "image/stretch_blit.h"

#include <algorithm>
#include <vector>

namespace {

constexpr QRgb kOutside = 0;  // transparent: not drawn

std::uint8_t Expand5(unsigned v)
{
    // Repeats the top bits in the low ones so the full range is kept: 0 gives 0, and 31 gives 248
    // | 7 = 255.
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

// Source coordinate for each destination index in [first, first + count), or -1
// when it falls outside [0, limit).
std::vector<int> SampleMap(int first, int count, int sourceStart, int sourceSize, int destSize, int limit)
{
    std::vector<int> map(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The product is 64-bit so large sizes cannot overflow; with sourceStart 10, sourceSize
        // 50, destSize 100, index 3 gives 10 + 150 / 100 = 11, each source pixel drawn twice.
        const std::int64_t s =
            sourceStart + (static_cast<std::int64_t>(first + i) * sourceSize) / destSize;
        // A source rectangle reaching past the bitmap maps those positions to -1.
        map[static_cast<std::size_t>(i)] = (s >= 0 && s < limit) ? static_cast<int>(s) : -1;
    }
    return map;
}

QRgb PaletteColour(const DibView& dib, unsigned index)
{
    if (index >= static_cast<unsigned>(dib.paletteSize))
        return qRgb(0, 0, 0);  // colour table entries the picture did not fill are black
    // Alpha is forced opaque, so an entry whose top byte is zero still draws.
    return dib.palette[index] | 0xFF000000u;
}

void SampleRow(const DibView& dib, const std::uint8_t* row, const std::vector<int>& columns, QRgb* out)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int x = columns[i];
        if (x < 0) {
            out[i] = kOutside;
            continue;
        }
        switch (dib.bitsPerPixel) {
        case 1:
            // The leftmost pixel is the byte's highest bit: x = 10 reads bit 5 of byte 1.
            out[i] = PaletteColour(dib, (row[x / 8] >> (7 - x % 8)) & 1u);
            break;
        case 4:
            // Even x takes the high nibble, odd x the low one.
            out[i] = PaletteColour(dib, (row[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0Fu);
            break;
        case 8:
            out[i] = PaletteColour(dib, row[x]);
            break;
        case 16: {
            // Little-endian; red in bits 10-14, green 5-9, blue 0-4; bit 15 is ignored.
            const unsigned v = row[2 * x] | (static_cast<unsigned>(row[2 * x + 1]) << 8);
            out[i] = qRgb(Expand5((v >> 10) & 0x1F), Expand5((v >> 5) & 0x1F), Expand5(v & 0x1F));
            break;
        }
        case 24:
            // Bytes are stored blue, green, red.
            out[i] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        default:  // 32: the alpha byte is carried, not applied
            out[i] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
            break;
        }
    }
}

}  // namespace

QImage StretchNearest(const DibView& dib, const QRect& source, const QSize& destSize, const QRect& visible)
{
    const QRect area = visible & QRect(QPoint(0, 0), destSize);
    // A non-empty area means destSize is positive in both directions, so SampleMap never divides
    // by zero.
    if (area.isEmpty() || source.width() <= 0 || source.height() <= 0 || dib.topRow == nullptr)
        return {};
    QImage out(area.size(), QImage::Format_ARGB32);
    // A failed allocation gives a null QImage, returned as nothing.
    if (out.isNull())
        return {};

    const std::vector<int> columns =
        SampleMap(area.left(), area.width(), source.left(), source.width(), destSize.width(), dib.width);
    const std::vector<int> rows =
        SampleMap(area.top(), area.height(), source.top(), source.height(), destSize.height(), dib.height);
    for (int i = 0; i < area.height(); ++i) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(i));
        const int y = rows[static_cast<std::size_t>(i)];
        if (y < 0) {
            std::fill_n(line, area.width(), kOutside);
            continue;
        }
        // Rows are reached from the top row by the signed pitch, so a bottom-up bitmap walks
        // backwards through memory.
        SampleRow(dib, dib.topRow + static_cast<std::ptrdiff_t>(y) * dib.pitch, columns, line);
    }
    return out;
}
