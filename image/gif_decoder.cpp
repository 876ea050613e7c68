#include "image/gif_decoder.h"

#include "image/dib_image.h"
#include "image/gif_lzw.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::size_t kScreenDescriptorEnd = 13;  // signature 6, screen descriptor 7
constexpr std::size_t kImageDescriptorSize = 10;  // separator included
constexpr std::uint8_t kColourTableFlag = 0x80;
constexpr std::uint8_t kInterlaceFlag = 0x40;

struct ColourTable {
    std::size_t offset = 0;  // of its first entry in the file
    int count = 0;           // 0: none
};

// The table a packed field announces at offset; false when the file ends inside it.
bool ReadColourTable(PictureBytes bytes, std::uint8_t packed, std::size_t offset, ColourTable& table)
{
    table = {};
    if ((packed & kColourTableFlag) == 0)
        return true;
    table.offset = offset;
    table.count = 2 << (packed & 0x07);
    return HasBytes(bytes, offset, 3 * static_cast<std::uint64_t>(table.count));
}

QVector<QRgb> PaletteOf(PictureBytes bytes, const ColourTable& table)
{
    QVector<QRgb> palette;
    if (table.count == 0) {
        // No colour table at all: the format leaves it to the decoder; a grey ramp
        // keeps the picture recognisable.
        for (int i = 0; i < 256; ++i)
            palette.push_back(qRgb(i, i, i));
        return palette;
    }
    for (int i = 0; i < table.count; ++i) {
        const std::size_t at = table.offset + 3 * static_cast<std::size_t>(i);
        palette.push_back(qRgb(bytes[at], bytes[at + 1], bytes[at + 2]));
    }
    return palette;
}

// Skips an extension's sub-blocks from offset; the offset after its terminator,
// or nothing when the file ends first.
std::optional<std::size_t> SkipSubBlocks(PictureBytes bytes, std::size_t offset)
{
    while (HasBytes(bytes, offset, 1)) {
        const std::size_t length = bytes[offset];
        offset += 1 + length;
        if (length == 0)
            return offset;
    }
    return std::nullopt;
}

// The index the area outside the frame is filled with. Without a local table
// it is the background index itself; with one, the held palette is the local
// table, so the global table's background colour is looked up in it, added to
// it when there is room, or else matched by the nearest colour it holds.
// Without a global table, or with an index past its end, the background is
// undefined: index 0.
int OutsideIndex(QVector<QRgb>& palette, const QVector<QRgb>& global, int background, bool local)
{
    if (background >= global.size())
        return 0;  // no global table, or an index past its end: no colour is named
    if (!local)
        return background;
    const QRgb colour = global[background];
    if (const auto found = std::find(palette.begin(), palette.end(), colour); found != palette.end())
        return static_cast<int>(found - palette.begin());
    if (palette.size() < 256) {
        palette.push_back(colour);
        return static_cast<int>(palette.size() - 1);
    }
    auto distance = [colour](QRgb c) {
        const int r = qRed(c) - qRed(colour), g = qGreen(c) - qGreen(colour), b = qBlue(c) - qBlue(colour);
        return r * r + g * g + b * b;
    };
    return static_cast<int>(std::min_element(palette.begin(), palette.end(),
                                             [&](QRgb a, QRgb b) { return distance(a) < distance(b); }) -
                            palette.begin());
}

// Row order of an interlaced frame: four passes over the rows.
std::vector<int> FrameRowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    ColourTable local;
    int minCodeSize = 0;
    std::size_t dataOffset = 0;  // the first sub-block's length byte
};

// Reads the frame whose separator is at offset.
std::int32_t ReadFrameHeader(PictureBytes bytes, std::size_t offset, Frame& frame)
{
    if (!HasBytes(bytes, offset, kImageDescriptorSize))
        return E_FAIL_STATUS;
    frame.left = static_cast<int>(ReadLe16(bytes, offset + 1));
    frame.top = static_cast<int>(ReadLe16(bytes, offset + 3));
    frame.width = static_cast<int>(ReadLe16(bytes, offset + 5));
    frame.height = static_cast<int>(ReadLe16(bytes, offset + 7));
    const std::uint8_t packed = bytes[offset + 9];
    frame.interlaced = (packed & kInterlaceFlag) != 0;
    std::size_t at = offset + kImageDescriptorSize;
    if (!ReadColourTable(bytes, packed, at, frame.local))
        return E_FAIL_STATUS;
    at += 3 * static_cast<std::size_t>(frame.local.count);
    // A frame whose pixel data does not even begin is no picture.
    if (!HasBytes(bytes, at, 2))
        return E_FAIL_STATUS;
    frame.minCodeSize = bytes[at];
    frame.dataOffset = at + 1;
    return GifLzwReader::ValidMinCodeSize(frame.minCodeSize) ? S_OK_STATUS : E_FAIL_STATUS;
}

void FillOutsideFrame(const Frame& frame, std::uint8_t index, DibBuffer& out)
{
    for (int y = 0; y < out.height; ++y) {
        std::uint8_t* row = out.Row(y);
        if (y < frame.top || y >= frame.top + frame.height) {
            std::fill_n(row, out.width, index);
            continue;
        }
        std::fill_n(row, frame.left, index);
        std::fill(row + frame.left + frame.width, row + out.width, index);
    }
}

std::int32_t DecodeFrame(PictureBytes bytes, const ColourTable& global, int background, const Frame& frame,
                         std::uint64_t budget, DibBuffer& out)
{
    // The canvas is the logical screen, grown when the frame overhangs it.
    const int width = std::max(static_cast<int>(ReadLe16(bytes, 6)), frame.left + frame.width);
    const int height = std::max(static_cast<int>(ReadLe16(bytes, 8)), frame.top + frame.height);
    // Besides the store: one frame row and the frame's row order.
    const std::uint64_t working = frame.width + 4 * static_cast<std::uint64_t>(frame.height);
    if (working >= budget)
        return E_OUTOFMEMORY_STATUS;
    if (const std::int32_t status = AllocateDib(width, height, 8, budget - working, out); status != S_OK_STATUS)
        return status;

    const bool local = frame.local.count > 0;
    out.palette = PaletteOf(bytes, local ? frame.local : global);
    const bool coversCanvas = frame.left == 0 && frame.top == 0 && frame.width == width && frame.height == height;
    if (!coversCanvas) {
        const QVector<QRgb> globalPalette = global.count > 0 ? PaletteOf(bytes, global) : QVector<QRgb>();
        if (const int outside = OutsideIndex(out.palette, globalPalette, background, local); outside != 0)
            FillOutsideFrame(frame, static_cast<std::uint8_t>(outside), out);
    }

    GifLzwReader reader(frame.minCodeSize, bytes.subspan(frame.dataOffset));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(frame.width));
    for (const int y : FrameRowOrder(frame.height, frame.interlaced)) {
        const std::size_t read = reader.Read(line);
        std::copy_n(line.data(), read, out.Row(frame.top + y) + frame.left);
        if (read < line.size())
            break;  // the data ended: the rest of the frame stays index 0
    }
    return S_OK_STATUS;
}

}  // namespace

bool LooksLikeGif(PictureBytes head)
{
    static constexpr std::uint8_t kGif87a[] = {'G', 'I', 'F', '8', '7', 'a'};
    static constexpr std::uint8_t kGif89a[] = {'G', 'I', 'F', '8', '9', 'a'};
    return head.size() >= 6 && (std::equal(kGif87a, kGif87a + 6, head.begin()) ||
                                std::equal(kGif89a, kGif89a + 6, head.begin()));
}

std::int32_t DecodeGif(PictureBytes bytes, std::uint64_t budget, DibBuffer& out)
{
    if (!LooksLikeGif(bytes) || !HasBytes(bytes, 0, kScreenDescriptorEnd))
        return E_FAIL_STATUS;
    ColourTable global;
    if (!ReadColourTable(bytes, bytes[10], kScreenDescriptorEnd, global))
        return E_FAIL_STATUS;
    const int background = bytes[11];

    // Walk the records up to the first image; never read past it.
    std::size_t at = kScreenDescriptorEnd + 3 * static_cast<std::size_t>(global.count);
    while (HasBytes(bytes, at, 1)) {
        if (bytes[at] == kImageSeparator) {
            Frame frame;
            if (const std::int32_t status = ReadFrameHeader(bytes, at, frame); status != S_OK_STATUS)
                return status;
            return DecodeFrame(bytes, global, background, frame, budget, out);
        }
        if (bytes[at] != kExtensionIntroducer || !HasBytes(bytes, at, 2))
            return E_FAIL_STATUS;  // the trailer before any image, or garbage
        const std::optional<std::size_t> next = SkipSubBlocks(bytes, at + 2);
        if (!next)
            return E_FAIL_STATUS;
        at = *next;
    }
    return E_FAIL_STATUS;
}
