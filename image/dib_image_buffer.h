#pragma once
// The pixel store behind CDibImage: a bottom-up bitmap whose rows are padded
// to 4 bytes, the layout the stretching copy and the callers' row walks expect.

#include <QColor>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

// The most one decode may take, everything counted together: the file's
// picture bytes read into memory, the decoder's own picture or tables and
// the store below. A header that asks for more is refused before anything
// is decoded. A 24-megapixel JPEG photo needs about 165 MiB.
inline constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t{512} << 20;

// Zeroed pixel memory. It comes from calloc, so a large store is the
// kernel's untouched zero pages: rows a decoder never writes cost nothing,
// and nothing is written twice.
class DibBits {
public:
    DibBits() = default;
    DibBits(DibBits&& other) noexcept : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)) {}
    DibBits& operator=(DibBits&& other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    // False when the memory cannot be had.
    bool Allocate(std::size_t size);
    void Reset() { m_data.reset(); m_size = 0; }
    std::uint8_t* data() { return m_data.get(); }
    const std::uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> m_data;
    std::size_t m_size = 0;
};

struct DibBuffer {
    DibBits bits;                    // rows bottom-up, each `stride` bytes
    QVector<QRgb> palette;           // indexed pictures only, opaque colours
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;  // bytes per row, a multiple of 4
    bool hasAlpha = false;

    // Picture row y counted from the top.
    std::uint8_t* Row(int y) { return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride; }
    const std::uint8_t* Row(int y) const {
        return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    }
};

// Row size in bytes: width x bits per pixel taken up to the next multiple of 32 bits.
std::int64_t DibStride(std::int64_t width, int bitsPerPixel);

// The store's size for a width x height picture (saturating, never wrapping).
std::uint64_t DibBytes(std::int64_t width, std::int64_t height, int bitsPerPixel);

// Sizes `out` for a zeroed width x height picture. E_FAIL_STATUS for a size
// that is not a picture, E_OUTOFMEMORY_STATUS when the store would exceed
// `budget` bytes or cannot be had.
std::int32_t AllocateDib(int width, int height, int bitsPerPixel, std::uint64_t budget, DibBuffer& out);
