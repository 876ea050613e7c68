#pragma once
// JSON strings for `info --json`, from any bytes: the output is plain ASCII,
// so it is valid UTF-8 whatever a path holds and safe on a terminal.

#include <string>
#include <string_view>

namespace tavrisk::cli {

// text as a quoted JSON string: '"', '\' and control characters escaped,
// every other character outside ASCII written as \uXXXX (a surrogate pair
// past U+FFFF), and each byte that is not part of valid UTF-8 as \uFFFD, the
// replacement character.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace tavrisk::cli
