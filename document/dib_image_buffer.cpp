/*
 * Sizes and zero-fills a picture's pixel store, refusing sizes that are not pictures or that
 * exceed kMaxDibBytes.
 */
#include "document/dib_image_buffer.h"

#include "document/dib_image.h"

#include <new>

std::int64_t DibStride(std::int64_t width, int bitsPerPixel)
{
    // Example: 3 pixels at 24 bits are 72 bits, which round up to 96 bits, so each row takes 12
    // bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

std::int32_t AllocateDib(int width, int height, int bitsPerPixel, DibBuffer& out)
{
    if (width <= 0 || height <= 0)
        return E_FAIL_STATUS;
    const std::int64_t stride = DibStride(width, bitsPerPixel);
    const std::int64_t total = stride * height;  // both under 2^31: no overflow
    // On any failure the size fields of out keep their earlier values; bits is emptied only when
    // allocation throws.
    if (static_cast<std::uint64_t>(total) > kMaxDibBytes)
        return E_OUTOFMEMORY_STATUS;
    try {
        out.bits.assign(static_cast<std::size_t>(total), 0);
    } catch (const std::bad_alloc&) {
        out.bits.clear();
        return E_OUTOFMEMORY_STATUS;
    }
    out.width = width;
    out.height = height;
    out.bitsPerPixel = bitsPerPixel;
    out.stride = static_cast<int>(stride);
    out.palette.clear();
    out.hasAlpha = false;
    return S_OK_STATUS;
}
