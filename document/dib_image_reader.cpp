#include "document/dib_image_reader.h"

#include "document/dib_image.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>

namespace {

// What a BMP's own header says about its pixels; Qt widens 4-, 16- and 32-bit
// BMPs on reading and reorders 1-bit colour tables, so the file is the only
// place the source depth and palette order survive.
struct BmpFacts {
    int bitCount = 0;        // 0 when the file is not a BMP we understand
    bool rgb565 = false;     // 16-bit pixels laid out 5-6-5
    QVector<QRgb> palette;   // the file's colour table, indexed BMPs only
};

// Enough for the longest header, its masks and a 256-entry colour table.
constexpr qint64 kBmpHeadBytes = 14 + 124 + 12 + 256 * 4;

std::uint32_t ReadLe(const QByteArray& bytes, qsizetype offset, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

QVector<QRgb> ReadBmpPalette(const QByteArray& head, qsizetype offset, std::uint32_t count, int entryBytes)
{
    QVector<QRgb> palette;
    for (std::uint32_t i = 0; i < count && offset + entryBytes <= head.size(); ++i, offset += entryBytes) {
        palette.push_back(qRgb(static_cast<std::uint8_t>(head[offset + 2]), static_cast<std::uint8_t>(head[offset + 1]),
                               static_cast<std::uint8_t>(head[offset])));
    }
    return palette;
}

BmpFacts ReadBmpFacts(const QByteArray& head)
{
    BmpFacts facts;
    if (head.size() < 26 || !head.startsWith("BM"))
        return facts;
    const std::uint32_t headerSize = ReadLe(head, 14, 4);
    if (headerSize == 12) {  // OS/2 core header: 16-bit fields, 3-byte colour entries
        facts.bitCount = static_cast<int>(ReadLe(head, 24, 2));
        if (facts.bitCount <= 8)
            facts.palette = ReadBmpPalette(head, 26, 1u << facts.bitCount, 3);
        return facts;
    }
    if (headerSize < 40 || headerSize > 124 || head.size() < 50)
        return facts;
    facts.bitCount = static_cast<int>(ReadLe(head, 28, 2));
    const std::uint32_t compression = ReadLe(head, 30, 4);
    if (facts.bitCount == 1 || facts.bitCount == 4 || facts.bitCount == 8) {
        const std::uint32_t maxColours = 1u << facts.bitCount;
        const std::uint32_t used = ReadLe(head, 46, 4);
        facts.palette = ReadBmpPalette(head, 14 + headerSize, (used == 0 || used > maxColours) ? maxColours : used, 4);
    }
    constexpr std::uint32_t kBitfields = 3;
    constexpr std::uint32_t kAlphaBitfields = 6;
    if (facts.bitCount == 16 && (compression == kBitfields || compression == kAlphaBitfields) &&
        head.size() >= 62) {
        // The masks follow the 40-byte header, or sit at the same place inside a
        // longer one; green decides between 5-5-5 and 5-6-5.
        facts.rgb565 = ReadLe(head, 58, 4) == 0x07E0u;
    }
    return facts;
}

// The held depth, by the source format: indexed pictures keep their depth and
// palette; alpha means 32; 5-5-5 BMPs keep 16; 32-bit BMPs, 5-6-5 BMPs and
// 16-bit-per-channel sources become 32; everything else 24.
int ChooseBitsPerPixel(const QImage& image, const BmpFacts& bmp)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
        return (bmp.bitCount == 1 || bmp.bitCount == 4) ? bmp.bitCount : 8;
    case QImage::Format_Grayscale8:
        return 8;
    default:
        break;
    }
    if (image.hasAlphaChannel())
        return 32;
    if (bmp.bitCount == 16)
        return bmp.rgb565 ? 32 : 16;
    if (bmp.bitCount == 32 || image.depth() == 64 || image.format() == QImage::Format_Grayscale16)
        return 32;
    return 24;
}

QVector<QRgb> OpaquePalette(const QVector<QRgb>& table, int bitsPerPixel)
{
    QVector<QRgb> palette;
    const int count = std::min<int>(static_cast<int>(table.size()), 1 << bitsPerPixel);
    for (int i = 0; i < count; ++i)
        palette.push_back(qRgb(qRed(table[i]), qGreen(table[i]), qBlue(table[i])));
    return palette;
}

// Maps each of Qt's colour indices to the index of the same colour in the
// palette we hold (Qt may have reordered it); unknown colours keep their index.
std::array<std::uint8_t, 256> IndexMap(const QVector<QRgb>& qtTable, const QVector<QRgb>& held)
{
    std::array<std::uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) {
        map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        if (i >= qtTable.size() || (i < held.size() && held[i] == (qtTable[i] | 0xFF000000u)))
            continue;
        const auto found = std::find(held.begin(), held.end(), qtTable[i] | 0xFF000000u);
        if (found != held.end())
            map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(found - held.begin());
    }
    return map;
}

void StoreIndexed(const QImage& image, const std::array<std::uint8_t, 256>& map, DibBuffer& out)
{
    const bool mono = image.format() == QImage::Format_Mono;
    for (int y = 0; y < out.height; ++y) {
        const uchar* src = image.constScanLine(y);
        std::uint8_t* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x) {
            const unsigned qtIndex = mono ? (src[x / 8] >> (7 - x % 8)) & 1u : src[x];
            const unsigned index = map[qtIndex];
            switch (out.bitsPerPixel) {
            case 1: dst[x / 8] = static_cast<std::uint8_t>(dst[x / 8] | ((index & 1u) << (7 - x % 8))); break;
            case 4: dst[x / 2] = static_cast<std::uint8_t>(dst[x / 2] | ((index & 0x0Fu) << ((x % 2 == 0) ? 4 : 0))); break;
            default: dst[x] = static_cast<std::uint8_t>(index); break;
            }
        }
    }
}

std::uint8_t Replicate(unsigned value, int bits)
{
    return static_cast<std::uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// Qt widens 5- and 6-bit channels by shifting alone (31 becomes 248); widen a
// 5-6-5 pixel by bit replication instead, as the 5-5-5 pixels are when drawn,
// so full intensity stays 255.
QRgb Widen565(QRgb c)
{
    return qRgb(Replicate(static_cast<unsigned>(qRed(c)) >> 3, 5), Replicate(static_cast<unsigned>(qGreen(c)) >> 2, 6),
                Replicate(static_cast<unsigned>(qBlue(c)) >> 3, 5));
}

void StoreTrueColour(const QImage& image, bool from565, DibBuffer& out)
{
    for (int y = 0; y < out.height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x) {
            const QRgb c = from565 ? Widen565(src[x]) : src[x];
            switch (out.bitsPerPixel) {
            case 16: {
                const auto v = static_cast<std::uint16_t>(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) |
                                                          (qBlue(c) >> 3));
                dst[2 * x] = static_cast<std::uint8_t>(v & 0xFF);
                dst[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                dst[3 * x] = static_cast<std::uint8_t>(qBlue(c));
                dst[3 * x + 1] = static_cast<std::uint8_t>(qGreen(c));
                dst[3 * x + 2] = static_cast<std::uint8_t>(qRed(c));
                break;
            default:  // 32: B, G, R, then alpha (0xFF when the source has none)
                dst[4 * x] = static_cast<std::uint8_t>(qBlue(c));
                dst[4 * x + 1] = static_cast<std::uint8_t>(qGreen(c));
                dst[4 * x + 2] = static_cast<std::uint8_t>(qRed(c));
                dst[4 * x + 3] = static_cast<std::uint8_t>(out.hasAlpha ? qAlpha(c) : 0xFF);
                break;
            }
        }
    }
}

QVector<QRgb> GreyRamp()
{
    QVector<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back(qRgb(i, i, i));
    return ramp;
}

}  // namespace

std::int32_t DecodeWithQt(const QString& path, DibBuffer& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return E_FAIL_STATUS;
    const BmpFacts bmp = ReadBmpFacts(file.read(kBmpHeadBytes));
    file.close();

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);  // the content, never the name, decides
    reader.setAutoTransform(false);           // pixels as stored, no EXIF rotation
    // Qt's own ceiling (128 MB) would refuse ordinary large photos; ours is the
    // store's, and a picture that plainly cannot fit is out of memory, not broken.
    reader.setAllocationLimit(static_cast<int>(kMaxDibBytes >> 20));
    const QSize size = reader.size();
    if (size.isValid() && static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) * 4 >
                              kMaxDibBytes)
        return E_OUTOFMEMORY_STATUS;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return E_FAIL_STATUS;

    const int bits = ChooseBitsPerPixel(image, bmp);
    const bool alpha = bits == 32 && image.hasAlphaChannel();  // indexed sources never get here
    if (bits <= 8) {
        if (image.format() == QImage::Format_MonoLSB)
            image = image.convertToFormat(QImage::Format_Mono);
        if (image.isNull())
            return E_OUTOFMEMORY_STATUS;
    } else {
        image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return E_OUTOFMEMORY_STATUS;
    }

    if (const std::int32_t status = AllocateDib(image.width(), image.height(), bits, out); status != S_OK_STATUS)
        return status;
    out.hasAlpha = alpha;
    if (bits <= 8) {
        // Indexed BMPs keep the file's own colour table and indices.
        if (image.format() == QImage::Format_Grayscale8)
            out.palette = GreyRamp();
        else if (!bmp.palette.isEmpty())
            out.palette = OpaquePalette(bmp.palette, bits);
        else
            out.palette = OpaquePalette(image.colorTable(), bits);
        StoreIndexed(image, IndexMap(image.colorTable(), out.palette), out);
    } else {
        StoreTrueColour(image, !alpha && bmp.bitCount == 16 && bmp.rgb565, out);
    }
    return S_OK_STATUS;
}
