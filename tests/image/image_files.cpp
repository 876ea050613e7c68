/*
 * Builds the picture files and byte streams the image tests feed to the loader. WriteGif hands a
 * GifSpec to giflib row by row. GifBytesWithCodeSize, BmpBytes, BmpRleBytes and Os2BmpBytes
 * assemble GIF and BMP streams by hand: PutLe writes the little-endian fields, and CodeWriter
 * packs the GIF pixel codes. Os2BmpBytes takes its pixel rows from BmpBytes, so both share one row
 * layout. WriteBytes and ReadBytes move whole arrays to and from disk. TextBlock and FileBlock
 * build hidden-data blocks whose length word counts every byte before the trailing magic.
 */
#include "tests/image/image_files.h"

#include <QFile>

namespace {

// An empty list gives nullptr, which the writer then passes on as the absent table. Otherwise the
// table is grown to a power of two of at least 2, as a GIF colour table must be, and the unused
// entries stay black.
ColorMapObject* MakeMap(const QVector<QRgb>& colours)
{
    if (colours.isEmpty())
        return nullptr;
    // Starts at 2 so that a single colour still gets a two-entry table. Six colours double 2 to 4
    // to 8, so the last two of the eight entries are (0, 0, 0).
    int count = 2;
    while (count < colours.size())
        count *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(count), GifColorType{0, 0, 0});
    for (int i = 0; i < colours.size(); ++i)
        entries[static_cast<std::size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(colours[i])),
                                                            static_cast<GifByteType>(qGreen(colours[i])),
                                                            static_cast<GifByteType>(qBlue(colours[i]))};
    return GifMakeMapObject(count, entries.data());
}

}  // namespace

bool WriteGif(const QString& path, const GifSpec& shape)
{
    int error = 0;
    // A null handle means the file could not be opened. No colour map has been made yet, so
    // returning at once leaves nothing to free.
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (gif == nullptr)
        return false;
    // Marks the file as GIF89a rather than GIF87a.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(shape.global);
    ColorMapObject* local = MakeMap(shape.local);
    // The && stops after a failed screen descriptor, so no image descriptor follows a broken
    // header. The screen descriptor always declares 8 bits of colour resolution.
    bool ok = EGifPutScreenDesc(gif, shape.screenWidth, shape.screenHeight, 8, shape.background, global) != GIF_ERROR &&
              EGifPutImageDesc(gif, shape.left, shape.top, shape.width, shape.height, shape.interlace, local) != GIF_ERROR;
    std::vector<int> rows;
    // An interlaced frame is sent in four passes: every 8th row from 0, every 8th from 4, every
    // 4th from 2, then every 2nd from 1. For 11 rows the order is 0, 8, 4, 2, 6, 10, 1, 3, 5, 7,
    // 9.
    if (shape.interlace) {
        for (const auto& [start, step] : std::array<std::pair<int, int>, 4>{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}})
            for (int y = start; y < shape.height; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < shape.height; ++y)
            rows.push_back(y);
    }
    for (const int y : rows) {
        // indices holds the frame's rows top first, width values each, so row y starts at y *
        // width. The spec must hold at least width * height values.
        std::vector<GifPixelType> line(shape.indices.begin() + y * shape.width,
                                       shape.indices.begin() + (y + 1) * shape.width);
        // After the first failed line, ok stays false and the remaining EGifPutLine calls are
        // skipped, though the loop still runs to the end.
        ok = ok && EGifPutLine(gif, line.data(), shape.width) != GIF_ERROR;
    }
    // The close comes first in the expression, so it runs even when an earlier step failed and the
    // handle is always released.
    ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return ok;
}

namespace {

// Writes the lowest `width` bytes of value, least significant first. For example, 300 with width 2
// gives 0x2C then 0x01.
void PutLe(QByteArray& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Codes packed least significant bit first, cut into sub-blocks of up to 255 bytes.
class CodeWriter {
public:
    // The code's bits are placed above the m_count bits still pending. Whole bytes leave as soon
    // as 8 bits are ready, so at most 7 bits wait between calls. code must fit in width bits, or
    // its high bits would spill into the next code. For example, Put(4, 3) then Put(1, 3) leaves
    // the 6 pending bits 001100.
    void Put(unsigned code, int width)
    {
        m_bits |= static_cast<std::uint64_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_packed.append(static_cast<char>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // Flushes the last partial byte, padded with zeros above. It then cuts the packed bytes into
    // blocks, each led by its length, and closes them with a zero-length block. 300 packed bytes
    // give a 255-byte block, a 45-byte block and the 0 terminator.
    QByteArray SubBlocks()
    {
        if (m_count > 0)
            m_packed.append(static_cast<char>(m_bits & 0xFF));
        m_count = 0;
        QByteArray blocks;
        for (qsizetype at = 0; at < m_packed.size(); at += 255) {
            const QByteArray chunk = m_packed.mid(at, 255);
            blocks.append(static_cast<char>(chunk.size()));
            blocks.append(chunk);
        }
        return blocks + QByteArray(1, '\0');
    }

private:
    // Complete bytes so far. m_bits holds the pending bits lowest first, and m_count says how many
    // of them count; it stays below 8 between calls.
    QByteArray m_packed;
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

}  // namespace

QByteArray GifBytesWithCodeSize(const GifSpec& shape, int minCodeSize)
{
    QByteArray bytes("GIF89a");
    PutLe(bytes, static_cast<std::uint32_t>(shape.screenWidth), 2);
    PutLe(bytes, static_cast<std::uint32_t>(shape.screenHeight), 2);
    // The smallest table of 2^tableBits entries, at least 2, that holds the global colours. Six
    // colours give 3 bits and 8 entries.
    int tableBits = 1;
    while ((1 << tableBits) < shape.global.size())
        ++tableBits;
    // The high bit says a global table follows, and the low three bits hold tableBits - 1. For 8
    // entries the byte is 0x82. The colour resolution and sort bits stay zero.
    bytes.append(static_cast<char>(shape.global.isEmpty() ? 0 : 0x80 | (tableBits - 1)));
    bytes.append(static_cast<char>(shape.background));
    // The pixel aspect ratio byte, left at zero.
    bytes.append('\0');
    // The table is written at its full power-of-two size, padded with black, to match the size
    // declared in the packed byte.
    for (int i = 0; i < (shape.global.isEmpty() ? 0 : 1 << tableBits); ++i) {
        const QRgb c = i < shape.global.size() ? shape.global[i] : 0;
        bytes.append(static_cast<char>(qRed(c))).append(static_cast<char>(qGreen(c))).append(static_cast<char>(qBlue(c)));
    }
    // Image separator, followed by left, top, width and height as 16-bit fields.
    bytes.append(',');
    for (const int value : {shape.left, shape.top, shape.width, shape.height})
        PutLe(bytes, static_cast<std::uint32_t>(value), 2);
    // A zero packed byte: no local table and no interlace, whatever the spec says.
    bytes.append('\0');
    bytes.append(static_cast<char>(minCodeSize));

    // clear is 2^minCodeSize, end-of-information is clear + 1, and the first free table code is
    // clear + 2. Every pixel index must be below clear.
    const unsigned clear = 1u << minCodeSize;
    CodeWriter codes;
    int width = minCodeSize + 1;
    unsigned next = clear + 2;
    bool first = true;
    codes.Put(clear, width);
    // Each pixel goes out as its own literal code. The width still has to track the table a
    // decoder builds, because the decoder reads each code at that width.
    for (const GifPixelType pixel : shape.indices) {
        codes.Put(pixel, width);
        if (!first) {  // every code after the first one following a clear adds a table entry
            ++next;
            // The width grows when the next free code reaches 2^width, up to 12 bits. With
            // minCodeSize 2, the clear is 4 and the width is 3; the second pixel makes next 7, and
            // the third makes it 8, so the codes from the fourth pixel on are 4 bits wide.
            if (next == (1u << width) && width < 12)
                ++width;
        }
        first = false;
        // Sends a clear before the table can reach 4096 entries, and does so at the current width.
        // The decoder then falls back to minCodeSize + 1 bits just as this writer does.
        if (next >= 4095) {  // start afresh before the table fills
            codes.Put(clear, width);
            width = minCodeSize + 1;
            next = clear + 2;
            first = true;
        }
    }
    // The end-of-information code, then the trailer ';' after the sub-blocks.
    codes.Put(clear + 1, width);
    return bytes + codes.SubBlocks() + ";";
}

QByteArray BmpBytes(const BmpSpec& shape)
{
    // A 108-byte V4 header when masks are given, otherwise the 40-byte header.
    const int headerSize = shape.bitfields ? 108 : 40;
    // Row bits are rounded up to a multiple of 32. Three 24-bit pixels are 72 bits, which become
    // 96 bits or 12 bytes; three 1-bit pixels become 4 bytes.
    const int stride = (shape.width * shape.bitCount + 31) / 32 * 4;
    // The pixels start after the 14-byte file header, the info header and 4 bytes for each palette
    // entry.
    const int offset = 14 + headerSize + 4 * static_cast<int>(shape.palette.size());
    QByteArray bytes("BM");
    // The file size, followed by the four reserved bytes written as zero.
    PutLe(bytes, static_cast<std::uint32_t>(offset + stride * shape.height), 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, static_cast<std::uint32_t>(offset), 4);
    PutLe(bytes, static_cast<std::uint32_t>(headerSize), 4);
    PutLe(bytes, static_cast<std::uint32_t>(shape.width), 4);
    PutLe(bytes, static_cast<std::uint32_t>(shape.height), 4);  // positive: bottom-up
    PutLe(bytes, 1, 2);
    PutLe(bytes, static_cast<std::uint32_t>(shape.bitCount), 2);
    // Compression 3 means BI_BITFIELDS (masks follow the header); 0 means BI_RGB.
    PutLe(bytes, shape.bitfields ? 3 : 0, 4);
    PutLe(bytes, static_cast<std::uint32_t>(stride * shape.height), 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 2835, 4);
    // The colours-used field equals the palette given, so a short palette is declared as short.
    PutLe(bytes, static_cast<std::uint32_t>(shape.palette.size()), 4);
    PutLe(bytes, 0, 4);
    // The V4 part after the 40 bytes is four masks (16 bytes), the colour-space word (4 bytes) and
    // 48 zero bytes, which makes 40 + 16 + 4 + 48 = 108.
    if (shape.bitfields) {
        for (const std::uint32_t mask : shape.masks)
            PutLe(bytes, mask, 4);
        PutLe(bytes, 0x73524742, 4);  // 'sRGB'
        bytes.append(QByteArray(36 + 12, '\0'));  // endpoints and gamma
    }
    // Each entry becomes blue, green, red and a zero byte, the little-endian order of 0x00RRGGBB.
    for (const QRgb c : shape.palette)
        PutLe(bytes, c & 0x00FFFFFFu, 4);
    // Rows are written from the bottom up to match the positive height. Bits not covered by a
    // pixel stay zero as row padding.
    for (int y = shape.height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < shape.width; ++x) {
            const std::uint32_t p = shape.pixels[static_cast<std::size_t>(y * shape.width + x)];
            switch (shape.bitCount) {
            // The leftmost pixel takes the high bit, so x = 2 is shifted by 5. Values are taken to
            // be 0 or 1.
            case 1: row[x / 8] = static_cast<char>(row[x / 8] | (p << (7 - x % 8))); break;
            // An even x fills the high nibble and the odd x after it the low nibble.
            case 4: row[x / 2] = static_cast<char>(row[x / 2] | (p << (x % 2 == 0 ? 4 : 0))); break;
            case 8: row[x] = static_cast<char>(p); break;
            case 16:
                // 16-bit words are stored low byte first.
                row[2 * x] = static_cast<char>(p & 0xFF);
                row[2 * x + 1] = static_cast<char>(p >> 8);
                break;
            // For 24 and 32 bits the pixel's low bytes are written in order, so 0xAARRGGBB becomes
            // B, G, R and, at 32 bits, A. At 24 bits the alpha byte is dropped.
            default:
                for (int i = 0; i < shape.bitCount / 8; ++i)
                    row[shape.bitCount / 8 * x + i] = static_cast<char>((p >> (8 * i)) & 0xFF);
                break;
            }
        }
        bytes.append(row);
    }
    return bytes;
}

QByteArray BmpRleBytes(int bitCount, int width, int height, const QVector<QRgb>& palette, const QByteArray& runs)
{
    // The same 14 + 40 + palette layout as BmpBytes. There is no row stride, because `runs` is
    // copied as it stands.
    const int offset = 14 + 40 + 4 * static_cast<int>(palette.size());
    QByteArray bytes("BM");
    PutLe(bytes, static_cast<std::uint32_t>(offset + runs.size()), 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, static_cast<std::uint32_t>(offset), 4);
    PutLe(bytes, 40, 4);
    PutLe(bytes, static_cast<std::uint32_t>(width), 4);
    PutLe(bytes, static_cast<std::uint32_t>(height), 4);
    PutLe(bytes, 1, 2);
    PutLe(bytes, static_cast<std::uint32_t>(bitCount), 2);
    PutLe(bytes, bitCount == 8 ? 1 : 2, 4);  // BI_RLE8, BI_RLE4
    // The image-size field is the byte count of the runs.
    PutLe(bytes, static_cast<std::uint32_t>(runs.size()), 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, static_cast<std::uint32_t>(palette.size()), 4);
    PutLe(bytes, 0, 4);
    for (const QRgb c : palette)
        PutLe(bytes, c & 0x00FFFFFFu, 4);
    return bytes + runs;
}

QByteArray Os2BmpBytes(const BmpSpec& shape)
{
    // The same row rounding as in BmpBytes, so the tail of BmpBytes(shape) is exactly the pixel
    // rows.
    const int stride = (shape.width * shape.bitCount + 31) / 32 * 4;
    // The 12-byte core header, then 3 bytes per colour rather than 4.
    const int offset = 14 + 12 + 3 * static_cast<int>(shape.palette.size());
    QByteArray bytes("BM");
    PutLe(bytes, static_cast<std::uint32_t>(offset + stride * shape.height), 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, static_cast<std::uint32_t>(offset), 4);
    PutLe(bytes, 12, 4);
    // The core header stores width and height as 16-bit fields.
    PutLe(bytes, static_cast<std::uint32_t>(shape.width), 2);
    PutLe(bytes, static_cast<std::uint32_t>(shape.height), 2);
    PutLe(bytes, 1, 2);
    PutLe(bytes, static_cast<std::uint32_t>(shape.bitCount), 2);
    for (const QRgb c : shape.palette)
        PutLe(bytes, c & 0x00FFFFFFu, 3);
    // The pixel rows are laid out as in a Windows BMP.
    return bytes + BmpBytes(shape).right(stride * shape.height);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A hidden-data block as the carriers hold it: type, password, payload,
// length word, magic.
QByteArray TextBlock()
{
    // The explicit length of 17 covers the type character, the five bytes after it and the 11
    // payload characters.
    QByteArray block("1\x04\x93\x8a\x71\x6c" "secret text", 17);
    // 17 bytes plus the 4-byte word itself give a length of 21.
    PutLe(block, static_cast<std::uint32_t>(block.size() + 4), 4);  // V counts up to itself
    return block + "vemra100";
}

QByteArray FileBlock(const QByteArray& content)
{
    // The 14 bytes are the type character, six bytes and the seven-character name.
    QByteArray block("2\x04\x93\x8a\x71\x6c\x07pic.bmp", 14);
    block += content;
    // Counts the header, the content and the 4-byte word itself.
    PutLe(block, static_cast<std::uint32_t>(block.size() + 4), 4);
    return block + "vemra100";
}
