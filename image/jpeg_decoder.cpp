/*
 * Decodes a JPEG held in memory into a DibBuffer. ReadJpegFrame reads the frame header first, and
 * JpegDecodeCost checks the whole decode against the budget before Qt's reader touches the pixels.
 * Qt then decodes to 8-bit greyscale or 32-bit RGB, converting any other format to RGB. The result
 * is copied row by row into a buffer from AllocateDib: greyscale as 8-bit indices over a 256-entry
 * grey ramp, colour as 24-bit pixels in blue, green, red byte order.
 */
#include "image/jpeg_decoder.h"

#include "image/dib_image.h"
#include "image/jpeg_frame.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

PictureBytes BytesOf(const QByteArray& bytes)
{
    // The span views the QByteArray's storage, so it is valid only while `bytes` lives unchanged.
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

QVector<QRgb> GreyRamp()
{
    // Entry i is grey level i, so a Grayscale8 value is stored unchanged as its own index.
    QVector<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back(qRgb(i, i, i));
    return ramp;
}

void StoreGrey(const QImage& image, DibBuffer& out)
{
    // Exactly out.width bytes a row are copied, so padding past the width in either row is never
    // read or written.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(image.constScanLine(y), out.width, out.Row(y));
}

void StoreColour(const QImage& image, DibBuffer& out)
{
    for (int y = 0; y < out.height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst = out.Row(y);
        // QRgb holds 0xAARRGGBB; the DIB takes blue, green, red, and alpha is dropped.
        for (int x = 0; x < out.width; ++x, dst += 3) {
            dst[0] = static_cast<std::uint8_t>(qBlue(src[x]));
            dst[1] = static_cast<std::uint8_t>(qGreen(src[x]));
            dst[2] = static_cast<std::uint8_t>(qRed(src[x]));
        }
    }
}

}  // namespace

std::int32_t DecodeJpeg(const QByteArray& bytes, std::uint64_t budget, DibBuffer& out)
{
    const std::optional<JpegFrame> frame = ReadJpegFrame(BytesOf(bytes));
    if (!frame)
        return E_FAIL_STATUS;
    // Checked before QImageReader allocates anything, so an oversized header fails without
    // decoding.
    if (JpegDecodeCost(*frame) > budget)
        return E_OUTOFMEMORY_STATUS;

    QBuffer device;
    device.setData(bytes);  // shares the bytes, no copy
    if (!device.open(QIODevice::ReadOnly))
        return E_FAIL_STATUS;
    QImageReader reader(&device, "jpeg");
    reader.setAutoTransform(false);  // pixels as stored, no EXIF rotation
    // Qt's own ceiling would refuse ordinary large photos; the budget above
    // already bounds this decode, and Qt's check stays as a second guard.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxDecodeBytes >> 20));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return E_FAIL_STATUS;

    const bool grey = image.format() == QImage::Format_Grayscale8;
    // Any other format Qt hands back is converted, so StoreColour can always read 32-bit QRgb
    // pixels.
    if (!grey && image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
        // A failed conversion yields a null image, reported as lack of memory.
        if (image.isNull())
            return E_OUTOFMEMORY_STATUS;
    }
    // The depth follows the format test above: 8 bits for greyscale, 24 otherwise.
    if (const std::int32_t status = AllocateDib(image.width(), image.height(), grey ? 8 : 24, budget, out);
        status != S_OK_STATUS)
        return status;
    if (grey) {
        out.palette = GreyRamp();
        StoreGrey(image, out);
    } else {
        StoreColour(image, out);
    }
    return S_OK_STATUS;
}
