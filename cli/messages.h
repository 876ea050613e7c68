#pragma once
// The words tavrisk-cli prints: the system's own messages, the description
// of a core error, and the shape of every line on standard error:
// "tavrisk-cli: PATH: what happened" for a line about a file, so a loop over
// many pictures says which one it was, "tavrisk-cli: what happened" for the
// others.

#include "core/result.h"

#include <string>
#include <string_view>

namespace tavrisk::cli {

inline constexpr std::string_view kProgramName = "tavrisk-cli";

inline constexpr std::string_view kInvalidPasswordOrNoData =
    "Invalid password or no hidden data found. Please try again.";
inline constexpr std::string_view kHideSucceeded =
    "Data has been successfully encrypted and hidden inside the image.";
inline constexpr std::string_view kExtractedTo = "File successfully extracted to: ";
inline constexpr std::string_view kLowMemory =
    "You are running low on memory! Please close some applications and try again.";
inline constexpr std::string_view kNewPasswordLength = "Please enter a password of length between 4 and 12";
inline constexpr std::string_view kStrongPasswordLength =
    "Please enter a password of at least 8 characters for strong encryption (at most 1023 bytes)";
inline constexpr std::string_view kPasswordConfirmationFailed =
    "Password confirmation failed. Please enter same passwords in both boxes";
inline constexpr std::string_view kEnterPassword = "Please enter a password.";
inline constexpr std::string_view kNoHiddenData = "no hidden data";

// What standard input and standard output are called in messages.
inline constexpr std::string_view kStandardInputName = "standard input";
inline constexpr std::string_view kStandardOutputName = "standard output";

// "tavrisk-cli: PATH: text", the path's control characters escaped (see
// terminal_text.h).
std::string AboutFile(std::string_view path, std::string_view text);
// "tavrisk-cli: text".
std::string AboutProgram(std::string_view text);

// "Done!! All hidden text or file has been removed from PATH"
std::string RemovedMessage(const std::string& carrierPath);

// The words for a failed core operation, naming the OS's reason where there
// is one but not the path (AboutFile puts it in front). No data and a wrong
// password read the same.
std::string DescribeError(const core::Error& error);
// The whole line: about the error's path, or about fallbackPath when the
// error names none.
std::string ErrorLine(const core::Error& error, const std::string& fallbackPath);

// Told while another program holds the carrier's lock.
std::string WaitingForLockMessage(double seconds);

// One line on stderr.
void PrintLine(std::string_view line);

} // namespace tavrisk::cli
