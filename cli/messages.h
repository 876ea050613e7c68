#pragma once
// The words tavrisk-cli prints: the system's own messages and the description
// of a core error.

#include "core/result.h"

#include <string>
#include <string_view>

namespace tavrisk::cli {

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

// "Done!! All hidden text or file has been removed from PATH"
std::string RemovedMessage(const std::string& carrierPath);

// One line describing a failed core operation, naming the path and the OS's
// reason where there is one. No data and a wrong password read the same.
// Paths are shown with control characters escaped.
std::string DescribeError(const core::Error& error);

// 'PATH', its control characters escaped (see terminal_text.h).
std::string QuotedPath(const std::string& path);

// Told on stderr when another program holds the carrier's lock.
std::string WaitingForLockMessage(const std::string& carrierPath, double seconds);

// Print one line on stderr (problems) or stdout (outcomes). PrintMessage is
// false, errno set, when standard output cannot take it.
void PrintError(std::string_view message);
bool PrintMessage(std::string_view message);

} // namespace tavrisk::cli
