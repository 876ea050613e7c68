#include "document/gif_decoder.h"

#include "document/dib_image.h"

#include <QFile>

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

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

QVector<QRgb> PaletteOf(const ColorMapObject* map)
{
    QVector<QRgb> palette;
    if (map == nullptr || map->Colors == nullptr) {
        // No colour table at all: the format leaves it to the decoder; a grey ramp
        // keeps the picture recognisable.
        for (int i = 0; i < 256; ++i)
            palette.push_back(qRgb(i, i, i));
        return palette;
    }
    const int count = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < count; ++i)
        palette.push_back(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return palette;
}

// Skips one extension record (all its sub-blocks).
bool SkipExtension(GifFileType* gif)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// Reads the frame whose descriptor was just read and places it on the canvas.
std::int32_t ReadFrame(GifFileType* gif, DibBuffer& out)
{
    const GifImageDesc& frame = gif->Image;
    if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0)
        return E_FAIL_STATUS;
    // The canvas is the logical screen, grown when a frame overhangs it.
    const int width = std::max(gif->SWidth, frame.Left + frame.Width);
    const int height = std::max(gif->SHeight, frame.Top + frame.Height);
    if (const std::int32_t status = AllocateDib(width, height, 8, out); status != S_OK_STATUS)
        return status;

    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    out.palette = PaletteOf(map);
    const auto background = static_cast<std::uint8_t>(gif->SBackGroundColor);
    if (background != 0) {
        for (int y = 0; y < height; ++y)
            std::fill_n(out.Row(y), width, background);
    }

    std::vector<GifPixelType> line;
    try {
        line.resize(static_cast<std::size_t>(std::max(frame.Width, 1)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY_STATUS;
    }
    for (const int y : FrameRowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return E_FAIL_STATUS;
        std::copy_n(line.data(), frame.Width, out.Row(frame.Top + y) + frame.Left);
    }
    return S_OK_STATUS;
}

}  // namespace

bool LooksLikeGif(const QByteArray& head)
{
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

std::int32_t DecodeGif(const QString& path, DibBuffer& out)
{
    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    GifHandle gif(DGifOpenFileName(name.constData(), &error));
    if (!gif)
        return error == D_GIF_ERR_NOT_ENOUGH_MEM ? E_OUTOFMEMORY_STATUS : E_FAIL_STATUS;

    // Walk the records up to the first image; never read past it.
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return E_FAIL_STATUS;
        switch (record) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                return gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM ? E_OUTOFMEMORY_STATUS : E_FAIL_STATUS;
            return ReadFrame(gif.get(), out);
        case EXTENSION_RECORD_TYPE:
            if (!SkipExtension(gif.get()))
                return E_FAIL_STATUS;
            break;
        default:  // trailer before any image, or garbage
            return E_FAIL_STATUS;
        }
    }
}
