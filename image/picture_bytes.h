#pragma once
// The picture part of a file held in memory, and the bounds-checked
// little-endian reads the BMP and GIF decoders share.

#include <cstddef>
#include <cstdint>
#include <span>

using PictureBytes = std::span<const std::uint8_t>;

// True when `count` bytes from `offset` lie inside `bytes`.
inline bool HasBytes(PictureBytes bytes, std::uint64_t offset, std::uint64_t count)
{
    return offset <= bytes.size() && count <= bytes.size() - offset;
}

// Callers check HasBytes first.
inline std::uint32_t ReadLe16(PictureBytes bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t ReadLe32(PictureBytes bytes, std::size_t offset)
{
    return ReadLe16(bytes, offset) | (ReadLe16(bytes, offset + 2) << 16);
}
