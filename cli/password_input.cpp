#include "cli/password_input.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "core/block_format.h"
#include "core/secure_wipe.h"
#include "core/strong_block.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace tavrisk::cli {

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads up to the first line feed (not kept). Byte by byte, so nothing past the
// line is taken from a shared input; a line that outgrows its buffer leaves no
// copy behind. False on a read error (errno kept).
bool ReadLine(int fd, std::string& line)
{
    line.reserve(1024);
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0 || c == '\n')
            return true;
        const std::uint8_t byte = static_cast<std::uint8_t>(c);
        core::detail::AppendWiping(line, std::span(&byte, 1));
    }
}

// The terminal settings to put back if a signal ends the prompt.
struct termios g_savedTerminal;
volatile std::sig_atomic_t g_echoOff = 0;

void RestoreTerminalAndReraise(int signalNumber)
{
    if (g_echoOff)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

constexpr int kSignalsEndingPrompt[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool PromptWithoutEcho(const char* prompt, std::string& line)
{
    if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
        return false;
    struct termios quiet = g_savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    for (int s : kSignalsEndingPrompt)
        std::signal(s, RestoreTerminalAndReraise);
    g_echoOff = 1;
    // Echo goes off before the prompt shows, so nothing typed after it can echo;
    // anything typed ahead of it is dropped.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
        g_echoOff = 0;
        return false;
    }
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    const bool read = ReadLine(STDIN_FILENO, line);
    const int readErrno = errno;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_savedTerminal);
    g_echoOff = 0;
    for (int s : kSignalsEndingPrompt)
        std::signal(s, SIG_DFL);
    errno = readErrno;  // for the caller's report when nothing was read
    return read;
}

PasswordOutcome Refused(int exitCode, std::string problem)
{
    return {std::nullopt, exitCode, std::move(problem)};
}

PasswordOutcome ReadFailure(const char* what)
{
    return Refused(kExitFailure, std::string("Cannot read ") + what + ": " + std::strerror(errno));
}

PasswordOutcome Accept(std::string_view typed, PasswordUse use)
{
    std::string password = TrimWhiteSpace(typed);
    if (auto problem = ProblemWithPassword(password, use))
        return Refused(kExitUsage, *problem);
    return {std::move(password), kExitSuccess, {}};
}

} // namespace

std::string TrimWhiteSpace(std::string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    return std::string(text);
}

std::optional<std::string> ProblemWithPassword(std::string_view trimmed, PasswordUse use)
{
    if (trimmed.empty())
        return std::string(kEnterPassword);
    if (use == PasswordUse::Unlock)
        return std::nullopt;
    if (use == PasswordUse::ChooseStrong) {
        if (!core::IsValidStrongPassword(trimmed))
            return std::string(kStrongPasswordLength);
    } else if (!core::IsValidNewPassword(trimmed)) {
        return std::string(kNewPasswordLength);
    }
    // A stored password is compared up to its first zero byte, so one holding
    // a zero byte could never be typed back.
    if (trimmed.find('\0') != std::string_view::npos)
        return std::string("The password must not contain a zero byte");
    return std::nullopt;
}

PasswordOutcome::~PasswordOutcome()
{
    if (password)
        core::detail::SecureWipe(*password);
}

PasswordOutcome ObtainPassword(bool fromStdin, PasswordUse use)
{
    if (fromStdin) {
        std::string line;
        const core::detail::WipeOnExit wipeLine(line);
        if (!ReadLine(STDIN_FILENO, line))
            return ReadFailure("the password from standard input");
        return Accept(line, use);
    }
    if (!::isatty(STDIN_FILENO))
        return Refused(kExitUsage,
                       "Standard input is not a terminal, so the password cannot be asked for: "
                       "pass it on standard input with --password-stdin");

    std::string first;
    const core::detail::WipeOnExit wipeFirst(first);
    if (!PromptWithoutEcho("Password: ", first))
        return ReadFailure("the password from the terminal");
    PasswordOutcome outcome = Accept(first, use);
    if (!outcome.password || use == PasswordUse::Unlock)
        return outcome;

    std::string second;
    const core::detail::WipeOnExit wipeSecond(second);
    if (!PromptWithoutEcho("Confirm password: ", second))
        return ReadFailure("the password from the terminal");
    if (TrimWhiteSpace(second) != *outcome.password)
        return Refused(kExitUsage, std::string(kPasswordConfirmationFailed));
    return outcome;
}

} // namespace tavrisk::cli
