/*
 * Holds the helpers the subcommands share. They print errors and usage problems and return the
 * matching exit status, write status lines unless --quiet is given, turn --lock-wait into a
 * core::LockWait, make paths absolute, obtain the password and unlock the carrier's last block
 * with it, and write a buffer to a descriptor in full.
 */
#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/password_input.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tavrisk::cli {

int Fail(const core::Error& error, const std::string& fallbackPath)
{
    PrintLine(ErrorLine(error, fallbackPath));
    return kExitFailure;
}

int UsageError(std::string_view problem)
{
    PrintLine(AboutProgram(problem));
    return kExitUsage;
}

int OutputFailed(int error)
{
    PrintLine(AboutProgram(std::string("Cannot write to standard output: ") + std::strerror(error)));
    return kExitFailure;
}

void Announce(const CommandLine& commandLine, const std::string& path, std::string_view text)
{
    if (!commandLine.quiet)
        PrintLine(AboutFile(path, text));
}

core::LockWait LockWaitFor(const CommandLine& commandLine)
{
    const double seconds = commandLine.lockWaitSeconds;
    core::LockWait wait;
    // The seconds are truncated to whole milliseconds, so 2.5 becomes 2500 ms and 0.0004 becomes 0
    // ms.
    wait.limit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    // commandLine is captured by reference, so the returned LockWait must not be used after the
    // CommandLine is gone.
    wait.onWaiting = [&commandLine, seconds](const std::string& path) {
        Announce(commandLine, path, WaitingForLockMessage(seconds));
    };
    return wait;
}

std::optional<std::string> AbsolutePath(const std::string& path)
{
    const std::filesystem::path given(path);
    if (given.is_absolute())
        return path;
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (ec) {
        // errno carries the error out, so a caller can build its failure from errno, as RunHide
        // does.
        errno = ec.value();
        return std::nullopt;
    }
    // Joined as written, no ".." folded away: a folder link stays a link.
    return path == "." ? current.string() : (current / given).string();
}

UnlockOutcome AskPasswordAndUnlock(const CommandLine& commandLine)
{
    PasswordOutcome password = ObtainPassword(commandLine.password, PasswordUse::Unlock);
    // ObtainPassword supplies both the text to print and the exit status when no password is
    // obtained.
    if (!password.password) {
        PrintLine(password.problem);
        return {std::nullopt, password.exitCode};
    }
    auto unlocked = core::UnlockLastBlock(commandLine.carrier, *password.password, LockWaitFor(commandLine));
    if (!unlocked)
        return {std::nullopt, Fail(unlocked.error(), commandLine.carrier)};
    return {std::move(unlocked.value()), kExitSuccess};
}

bool WriteAll(int fd, std::string_view data)
{
    // write may store only part of the buffer, so the rest is written in a loop. An interrupted
    // write is retried, and any other error returns false with errno left as write set it.
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace tavrisk::cli
