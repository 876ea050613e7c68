/*
 * Escapes text for a terminal by walking it one UTF-8 sequence at a time. Invalid bytes and
 * control code points become hex escapes, and everything else is copied byte for byte.
 */
#include "cli/terminal_text.h"

#include "cli/utf8.h"

#include <cstdint>
#include <cstdio>

namespace tavrisk::cli {

namespace {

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

void AppendEscaped(std::string& out, std::string_view text, bool keepLineBreaks)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Utf8Sequence(text, i, &codePoint);
        // An invalid byte is escaped alone and the walk resumes at the next byte. Example: the
        // overlong pair C0 80 yields \xC0, then \x80.
        if (length == 0) {
            AppendEscape(out, "\\x%02X", static_cast<std::uint8_t>(text[i]));
            ++i;
            continue;
        }
        // A carriage return before a line feed (a Windows line end) cannot hide anything.
        const bool lineBreak = codePoint == '\n' || codePoint == '\t'
                               || (codePoint == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        // Example with keepLineBreaks: "a\r\nb" stays as it is, while "a\rb" becomes a\x0Db.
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
