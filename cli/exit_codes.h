#pragma once
// Exit status of tavrisk-cli.

namespace tavrisk::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // no data, wrong password, I/O error
inline constexpr int kExitUsage = 2;    // bad command line or unacceptable input

} // namespace tavrisk::cli
