#pragma once
// CDibImage: decodes an image file into a bottom-up device-independent
// bitmap, and draws it stretched with nearest-neighbour sampling (rows and
// columns dropped or repeated, never blended).
//
// Only the formats a carrier can be are decoded, told by their content: JPEG
// (through Qt's reader), GIF and BMP (our own decoders, so palettes, indices
// and the file's depth survive). Only the picture part of a carrier is
// decoded, never its hidden blocks (picture_file.h). Every decode starts from
// a cleared picture: pixels the file does not define are colour index 0, or
// black. A picture whose decoding would take more than kMaxDecodeBytes is
// refused with E_OUTOFMEMORY_STATUS before anything is decoded.

#include "image/dib_image_buffer.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <cstdint>

class QPainter;
class QImage;

inline constexpr std::int32_t S_OK_STATUS = 0;
inline constexpr std::int32_t E_FAIL_STATUS = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t E_OUTOFMEMORY_STATUS = static_cast<std::int32_t>(0x8007000Eu);

class CDibImage {
public:
    CDibImage() = default;
    ~CDibImage() { Destroy(); }
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    // 0 on success, E_FAIL_STATUS or E_OUTOFMEMORY_STATUS on failure.
    std::int32_t Load(const QString& path);
    bool IsNull() const;
    int GetWidth() const;
    int GetHeight() const;
    // Copies source rectangle (sx, sy, sw, sh) of the picture stretched onto
    // (dx, dy, dw, dh) of the painter's device, nearest-neighbour. Returns false
    // when there is nothing to draw.
    bool Draw(QPainter& painter, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
    void Destroy();

    // The held bitmap, for tests and for callers that cache it.
    int BitsPerPixel() const { return m_bitsPerPixel; }
    // Signed row pitch: negative for a bottom-up bitmap (the usual case).
    int Pitch() const { return m_pitch; }
    // Address of the top row's first byte: the buffer start plus (height-1) *
    // |pitch| for a bottom-up bitmap; step to the next row down by adding Pitch().
    const std::uint8_t* TopRow() const;
    const QVector<QRgb>& Palette() const { return m_palette; }
    // True for a 32-bit picture whose fourth byte is alpha (not just padding).
    bool HasAlpha() const { return m_hasAlpha; }

    // The picture as a QImage (copy), in its own format.
    QImage ToImage() const;

private:
    DibBits m_bits;                    // rows bottom-up, each |pitch| bytes
    QVector<QRgb> m_palette;           // indexed pictures only
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_pitch = 0;
    bool m_hasAlpha = false;
};
