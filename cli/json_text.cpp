#include "cli/json_text.h"

#include "cli/utf8.h"

#include <cstdint>
#include <cstdio>

namespace tavrisk::cli {

namespace {

void AppendUnicodeEscape(std::string& out, std::uint32_t unit)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
    out += escape;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    constexpr std::uint32_t kReplacement = 0xFFFD;
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(text, i, &codePoint);
        // A length of 0 marks a byte that starts no valid sequence: stepping past it alone turns
        // each such byte into one U+FFFD.
        i += length == 0 ? 1 : length;
        if (length == 0) {
            AppendUnicodeEscape(out, kReplacement);
        } else if (codePoint == '"' || codePoint == '\\') {
            out += '\\';
            out += static_cast<char>(codePoint);
        } else if (codePoint == '\n') {
            out += "\\n";
        } else if (codePoint == '\t') {
            out += "\\t";
        } else if (codePoint >= 0x20 && codePoint < 0x7F) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x10000) {
            AppendUnicodeEscape(out, codePoint);
        } else {
            // U+1F600 gives above = 0xF600, so the high half is 0xD800 + 0x3D = 0xD83D and the low
            // half is 0xDC00 + 0x200 = 0xDE00.
            const std::uint32_t above = codePoint - 0x10000;
            AppendUnicodeEscape(out, 0xD800 + (above >> 10));
            AppendUnicodeEscape(out, 0xDC00 + (above & 0x3FF));
        }
    }
    out += '"';
}

} // namespace tavrisk::cli
