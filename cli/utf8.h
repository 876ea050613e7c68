#pragma once
// Reading UTF-8 byte by byte, for the escapes shown on a terminal and written
// into JSON.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrisk::cli {

// Length of the valid UTF-8 sequence at text[i] and its code point; 0 when
// the byte there starts none (stray, overlong, surrogate, past U+10FFFF, or
// cut short by the end of text).
std::size_t Utf8Sequence(std::string_view text, std::size_t i, std::uint32_t* codePoint);

// Where to cut text near at (at most at) without splitting a UTF-8 sequence.
std::size_t Utf8Cut(std::string_view text, std::size_t at);

// How much of text can be shown now when more may follow: all of it but a
// sequence its end cuts short.
std::size_t Utf8CompleteLength(std::string_view text);

} // namespace tavrisk::cli
