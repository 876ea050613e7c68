#pragma once
// Nearest-neighbour stretching copy out of a bottom-up bitmap: destination
// pixel i takes source pixel sx + (i * sw) / dw, so rows and columns are
// dropped or repeated and colours are never blended.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>

struct DibView {
    const std::uint8_t* topRow = nullptr;  // first byte of the top row
    int pitch = 0;                         // signed step from a row to the one below
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;                  // 1, 4, 8, 16 (5-5-5), 24 or 32
    const QRgb* palette = nullptr;         // indexed pictures; missing entries read as black
    int paletteSize = 0;
};

// Samples source rectangle `source` of `dib` stretched to `destSize`, but only
// for the destination pixels inside `visible` (given relative to the
// destination's top-left corner). The result, `visible`'s size, is ARGB32:
// sampled pixels are opaque with the picture's colour (its alpha is not
// applied), pixels whose source lies outside the picture are fully transparent
// so drawing the result leaves the target there as it was.
QImage StretchNearest(const DibView& dib, const QRect& source, const QSize& destSize, const QRect& visible);
