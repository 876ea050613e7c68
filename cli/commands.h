#pragma once
// The four subcommands, each returning the process's exit status, and the
// helpers they share.

#include "cli/command_line.h"
#include "core/carrier.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavrisk::cli {

int RunHide(const CommandLine& commandLine);
int RunRetrieve(const CommandLine& commandLine);
int RunRemove(const CommandLine& commandLine);
int RunInfo(const CommandLine& commandLine);

// Shared by the subcommands ------------------------------------------------

// Print the error on stderr, about its path or else about fallbackPath, and
// return the failure status.
int Fail(const core::Error& error, const std::string& fallbackPath);
// Print a usage problem on stderr and return the usage status.
int UsageError(std::string_view problem);
// Say that standard output could not be written (errno error) and return the
// failure status.
int OutputFailed(int error);

// A status line about path on stderr, unless the command line asks for quiet.
void Announce(const CommandLine& commandLine, const std::string& path, std::string_view text);

// The wait for another program's lock that the command line asks for; the
// user is told on stderr while it lasts (unless quiet).
core::LockWait LockWaitFor(const CommandLine& commandLine);

// path made absolute against the current folder (lexically, links kept).
// nullopt when the current folder cannot be determined.
std::optional<std::string> AbsolutePath(const std::string& path);

// Ask for the password and open the carrier's last block with it. On failure
// the user has been told and exitCode holds the status to end with.
struct UnlockOutcome {
    std::optional<core::UnlockedBlock> block;
    int exitCode = 0;
};
UnlockOutcome AskPasswordAndUnlock(const CommandLine& commandLine);

// Write all of data to a file descriptor; false with errno set on failure.
bool WriteAll(int fd, std::string_view data);

} // namespace tavrisk::cli
