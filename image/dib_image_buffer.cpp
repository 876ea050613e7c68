/*
 * Sizes and allocates the zeroed bottom-up pixel store: DibStride gives the padded row size,
 * DibBytes multiplies it by the height without wrapping, and AllocateDib checks that total against
 * the caller's budget and the global cap before allocating and recording the dimensions.
 */
#include "image/dib_image_buffer.h"

#include "image/dib_image.h"

#include <limits>

bool DibBits::Allocate(std::size_t size)
{
    // Cleared first, so a failed allocation leaves an empty store rather than the old pixels.
    Reset();
    m_data.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!m_data)
        return false;
    m_size = size;
    return true;
}

std::int64_t DibStride(std::int64_t width, int bitsPerPixel)
{
    // Example: width 3 at 24 bits is 72 bits, rounded up to 96 bits, giving 12 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

std::uint64_t DibBytes(std::int64_t width, std::int64_t height, int bitsPerPixel)
{
    const auto stride = static_cast<std::uint64_t>(DibStride(width, bitsPerPixel));
    const auto rows = static_cast<std::uint64_t>(height);
    // An overflowing product saturates to the maximum, so the budget check in AllocateDib refuses
    // it.
    if (stride != 0 && rows > std::numeric_limits<std::uint64_t>::max() / stride)
        return std::numeric_limits<std::uint64_t>::max();
    return stride * rows;
}

std::int32_t AllocateDib(int width, int height, int bitsPerPixel, std::uint64_t budget, DibBuffer& out)
{
    if (width <= 0 || height <= 0)
        return E_FAIL_STATUS;
    const std::uint64_t total = DibBytes(width, height, bitsPerPixel);
    if (total > budget || total > kMaxDecodeBytes || !out.bits.Allocate(static_cast<std::size_t>(total)))
        return E_OUTOFMEMORY_STATUS;
    // The size fields are only written once the memory exists.
    out.width = width;
    out.height = height;
    out.bitsPerPixel = bitsPerPixel;
    out.stride = static_cast<int>(DibStride(width, bitsPerPixel));
    out.palette.clear();
    out.hasAlpha = false;
    return S_OK_STATUS;
}
