#include "image/gif_lzw.h"

GifLzwReader::GifLzwReader(int minCodeSize, PictureBytes data)
    : m_data(data), m_clearCode(1 << minCodeSize), m_endCode(m_clearCode + 1)
{
    for (int value = 0; value < m_clearCode; ++value) {
        m_suffix[static_cast<std::size_t>(value)] = static_cast<std::uint16_t>(value);
        m_first[static_cast<std::size_t>(value)] = static_cast<std::uint16_t>(value);
    }
    ResetTable();
}

void GifLzwReader::ResetTable()
{
    m_codeSize = 0;
    while ((1 << m_codeSize) <= m_clearCode)
        ++m_codeSize;  // one bit more than the minimum code size
    m_nextCode = m_clearCode + 2;
    m_previous = -1;
}

std::size_t GifLzwReader::Read(std::span<std::uint8_t> out)
{
    std::size_t written = 0;
    while (written < out.size()) {
        if (m_stackSize > 0) {
            const std::uint16_t value = m_stack[--m_stackSize];
            out[written++] = value > 0xFF ? 0 : static_cast<std::uint8_t>(value);
            continue;
        }
        if (m_ended)
            break;
        Step();
    }
    return written;
}

int GifLzwReader::NextByte()
{
    if (m_blockLeft == 0) {
        // The next sub-block's length; a zero length is the block terminator.
        if (!HasBytes(m_data, m_position, 1) || m_data[m_position] == 0)
            return -1;
        m_blockLeft = m_data[m_position++];
    }
    if (!HasBytes(m_data, m_position, 1))
        return -1;  // cut short inside a sub-block
    --m_blockLeft;
    return m_data[m_position++];
}

int GifLzwReader::NextCode()
{
    while (m_bitCount < m_codeSize) {
        const int byte = NextByte();
        if (byte < 0)
            return -1;
        m_bits |= static_cast<std::uint32_t>(byte) << m_bitCount;
        m_bitCount += 8;
    }
    const int code = static_cast<int>(m_bits & ((1u << m_codeSize) - 1));
    m_bits >>= m_codeSize;
    m_bitCount -= m_codeSize;
    return code;
}

void GifLzwReader::PushString(int code)
{
    // Table entries always point to a smaller code, so this ends at a value.
    while (code > m_endCode) {
        m_stack[m_stackSize++] = m_suffix[static_cast<std::size_t>(code)];
        code = m_prefix[static_cast<std::size_t>(code)];
    }
    m_stack[m_stackSize++] = static_cast<std::uint16_t>(code);
}

void GifLzwReader::Step()
{
    const int code = NextCode();
    if (code < 0 || code == m_endCode) {
        m_ended = true;
        return;
    }
    if (code == m_clearCode) {
        ResetTable();
        return;
    }
    if (m_previous < 0) {
        if (code > m_clearCode) {
            m_ended = true;  // only a value can follow a clear
            return;
        }
        PushString(code);
        m_previous = code;
        return;
    }

    std::uint16_t first = 0;
    if (code < m_nextCode) {
        PushString(code);
        first = m_first[static_cast<std::size_t>(code)];
    } else if (code == m_nextCode) {
        // The string being defined: the previous one followed by its own first value.
        first = m_first[static_cast<std::size_t>(m_previous)];
        m_stack[m_stackSize++] = first;
        PushString(m_previous);
    } else {
        m_ended = true;  // a code no entry holds yet: the data is broken here
        return;
    }

    if (m_nextCode < static_cast<int>(kTableSize)) {
        const auto entry = static_cast<std::size_t>(m_nextCode);
        m_prefix[entry] = static_cast<std::uint16_t>(m_previous);
        m_suffix[entry] = first;
        m_first[entry] = m_first[static_cast<std::size_t>(m_previous)];
        ++m_nextCode;
        if (m_nextCode == (1 << m_codeSize) && m_codeSize < kMaxCodeBits)
            ++m_codeSize;
    }
    m_previous = code;
}
