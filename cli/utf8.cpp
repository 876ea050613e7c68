/*
 * Reads UTF-8 from the lead byte's bit pattern and the 10xxxxxx form of continuation bytes. It
 * either decodes one sequence, checking for overlong forms, surrogates and values past U+10FFFF,
 * or only locates sequence boundaries without decoding.
 */
#include "cli/utf8.h"

namespace tavrisk::cli {

namespace {

// The length a sequence starting with lead claims; 1 for a byte that starts none.
std::size_t ClaimedLength(std::uint8_t lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

bool IsContinuation(char c)
{
    return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80;
}

} // namespace

std::size_t Utf8Sequence(std::string_view text, std::size_t i, std::uint32_t* codePoint)
{
    // i must lie inside text, because the lead byte is read before any bound check.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    const std::size_t length = ClaimedLength(lead);
    if (length == 1 || i + length > text.size())
        return 0;
    // Both tables are indexed by sequence length: the lead byte's payload bits, and the smallest
    // value that length may carry, below which the encoding is overlong.
    static constexpr std::uint8_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::uint32_t value = lead & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuation(text[i + k]))
            return 0;
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is at least 0x800, so the
        // length is 3.
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

std::size_t Utf8Cut(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    // Back over at most three continuation bytes to the start of their sequence.
    for (std::size_t back = 0; back < 3 && at > 0 && IsContinuation(text[at]); ++back)
        --at;
    // Example: for 61 E2 82 AC with at = 3, the walk steps back to 1, so only "a" lies before the
    // cut.
    return at;
}

std::size_t Utf8CompleteLength(std::string_view text)
{
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        if (IsContinuation(text[size - back]))
            continue;
        // The first byte from the end that is not a continuation decides. E2 followed by one
        // continuation claims 3, which is more than 2, so the last two bytes wait; four
        // continuations in a row leave all of text ready.
        return ClaimedLength(static_cast<std::uint8_t>(text[size - back])) > back ? size - back : size;
    }
    return size;
}

} // namespace tavrisk::cli
