#pragma once
// Helpers of the reliability tests: an operation run in a child process
// (under a file-size limit, or killed), the pending note on a carrier, the
// immutable flag, and the CLI run as a real process.

#include "carrier_test_support.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk::core {
// Parameterised tests name the block kind, not its bytes.
inline void PrintTo(BlockCipher cipher, std::ostream* os)
{
    *os << (cipher == BlockCipher::Strong ? "strong" : "legacy");
}
} // namespace tavrisk::core

namespace tavrisk::core::test {

struct ChildOutcome {
    bool exited = false;   // false: killed by a signal
    Status status = Status::Ok;
    int osError = 0;
};

// Runs operation in a forked child after prepare (also in the child) and
// reports the Error it returned.
ChildOutcome RunInChild(const std::function<Error()>& operation, const std::function<void()>& prepare = {});
// The same with the child's file-size limit set to limit bytes.
ChildOutcome RunUnderFileSizeLimit(std::uint64_t limit, const std::function<Error()>& operation);

// Starts operation in a child and returns its pid at once.
pid_t StartInChild(const std::function<Error()>& operation);
// Waits for the child; true when it exited with success.
bool WaitForChild(pid_t child);

// Makes every later attempt of this process to start a thread fail (EAGAIN,
// through a seccomp filter on clone and clone3); for a forked child. False
// where it cannot be done.
bool ForbidThreads();

// True when the carrier carries the note of an unfinished operation.
bool HasPendingNote(const std::string& path);
// True when files in folder can carry that note (extended attributes).
bool KeepsPendingNotes(const std::string& folder);

// Sets or clears the immutable attribute; false when this file system or
// process cannot (not root, no support).
bool SetImmutable(const std::string& path, bool immutable);

struct CliRun {
    int exitCode = -1;
    std::string err;
};
// Runs tavrisk-cli with args and input on standard input; a nonzero
// fileSizeLimit is set in the child before it starts.
std::optional<CliRun> RunCli(const std::vector<std::string>& args, const std::string& input,
                             std::uint64_t fileSizeLimit = 0);

// A number from the environment (to make a run longer), else fallback.
int FromEnvironment(const char* name, int fallback);

// Sanitizer builds run the heavy tests smaller: they look for memory errors,
// which a smaller payload finds as well.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// A whole file in large reads (the shared ReadAll goes byte by byte).
Bytes ReadWhole(const std::string& path);

} // namespace tavrisk::core::test
