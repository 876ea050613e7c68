#include "cli/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace tavrisk::cli {

namespace {

// Length of the valid UTF-8 sequence at text[i] and its code point; 0 when
// the byte there starts none (stray, overlong, surrogate, past U+10FFFF).
std::size_t Utf8Sequence(std::string_view text, std::size_t i, std::uint32_t* codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t length;
    std::uint32_t value;
    std::uint32_t smallest;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

void AppendEscape(std::string& out, const char* form, unsigned value)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, form, value);
    out += escape;
}

} // namespace

std::string EscapeControls(std::string_view text, bool keepLineBreaks)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, keepLineBreaks);
    return out;
}

std::size_t Utf8Cut(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    // Back over at most three continuation bytes to the start of their sequence.
    for (std::size_t back = 0; back < 3 && at > 0 && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80; ++back)
        --at;
    return at;
}

void AppendEscaped(std::string& out, std::string_view text, bool keepLineBreaks)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(text, i, &codePoint);
        if (length == 0) {
            AppendEscape(out, "\\x%02X", static_cast<std::uint8_t>(text[i]));
            ++i;
            continue;
        }
        // A carriage return before a line feed (a Windows line end) cannot hide anything.
        const bool lineBreak = codePoint == '\n' || codePoint == '\t'
                               || (codePoint == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        if ((codePoint < 0x20 && !(keepLineBreaks && lineBreak)) || codePoint == 0x7F)
            AppendEscape(out, "\\x%02X", codePoint);
        else if (codePoint >= 0x80 && codePoint <= 0x9F)
            AppendEscape(out, "\\u%04X", codePoint);
        else
            out.append(text.substr(i, length));
        i += length;
    }
}

} // namespace tavrisk::cli
