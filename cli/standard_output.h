#pragma once
// Retrieved content on standard output, written as it comes. A pipe or a file
// gets it byte for byte. A terminal would obey escape sequences hidden in it
// (an OSC 52 clipboard write, a cursor move): it is shown them escaped (see
// terminal_text.h), and gets its prompt back on a line of its own.

#include <cstdint>
#include <span>
#include <string>

namespace tavrisk::cli {

class ContentToStandardOutput {
public:
    ContentToStandardOutput();
    ContentToStandardOutput(const ContentToStandardOutput&) = delete;
    ContentToStandardOutput& operator=(const ContentToStandardOutput&) = delete;
    ~ContentToStandardOutput(); // wipes what it kept of the content

    // 0 or errno.
    int Write(std::span<const std::uint8_t> piece);
    // After the last piece; 0 or errno.
    int Finish();

private:
    int Show(std::string_view text);

    bool m_terminal;
    // A terminal: the end of the last piece that cannot be shown before the
    // next (a UTF-8 sequence it cut, a carriage return whose line feed may
    // follow), the slice being shown, and its escaped form. Each keeps one
    // allocation, so no copy of the content is left in freed memory.
    std::string m_held;
    std::string m_slice;
    std::string m_shown;
    bool m_endsWithLineFeed = false;
};

} // namespace tavrisk::cli
