#pragma once
// The LZW decompressor of a GIF frame's pixel data. It reads the data
// sub-blocks straight from the file's bytes and hands out pixel values in
// stream order, as many as asked for at a time. Minimum code sizes 1 to 11
// are read: codes never exceed the format's 12 bits, and encoders do write
// sizes above 8 although the format names 8 as the largest.
// The data may end early (a missing block terminator, a file cut short, a
// code that no table entry holds): reading then just hands out fewer pixels,
// so that everything decoded up to there is kept.

#include "image/picture_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class GifLzwReader {
public:
    static constexpr int kMaxCodeBits = 12;

    static bool ValidMinCodeSize(int minCodeSize) { return minCodeSize >= 1 && minCodeSize < kMaxCodeBits; }

    // `data` starts at the first sub-block's length byte; minCodeSize must be valid.
    GifLzwReader(int minCodeSize, PictureBytes data);

    // Fills `out` with the next pixel values and returns how many it wrote:
    // fewer than out.size() only once the data has ended. A value that no
    // 8-bit index can hold (above 255, possible only with minimum code sizes
    // above 8) is not a colour of any palette and comes out as index 0.
    std::size_t Read(std::span<std::uint8_t> out);

private:
    int NextByte();  // -1 at the end of the data
    int NextCode();  // -1 at the end of the data
    void Step();     // reads one code and pushes the pixels it stands for
    void ResetTable();
    void PushString(int code);

    PictureBytes m_data;
    std::size_t m_position = 0;   // next byte in m_data
    std::size_t m_blockLeft = 0;  // bytes left in the current sub-block
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;

    const int m_clearCode;
    const int m_endCode;
    int m_codeSize = 0;
    int m_nextCode = 0;
    int m_previous = -1;  // the last code read since a clear, -1 for none
    bool m_ended = false;

    static constexpr std::size_t kTableSize = std::size_t{1} << kMaxCodeBits;
    std::array<std::uint16_t, kTableSize> m_prefix{};
    std::array<std::uint16_t, kTableSize> m_suffix{};  // last value of the code's string
    std::array<std::uint16_t, kTableSize> m_first{};   // first value of the code's string
    std::array<std::uint16_t, kTableSize + 1> m_stack{};  // pending values, next on top
    std::size_t m_stackSize = 0;
};
