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
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tavrisk::cli {

namespace {

// No password is this long; a first line that is, is no password (a file of
// zero bytes, say) and is not read into memory whole.
constexpr std::size_t kLongestLine = 4096;

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class LineRead { Done, Failed, TooLong };

// Reads up to the first line feed (not kept). Byte by byte, so nothing past the
// line is taken from a shared input; a line that outgrows its buffer leaves no
// copy behind. Failed keeps errno.
LineRead ReadLine(int fd, std::string& line)
{
    line.reserve(1024);
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LineRead::Failed;
        }
        if (got == 0 || c == '\n')
            return LineRead::Done;
        if (line.size() == kLongestLine)
            return LineRead::TooLong;
        const std::uint8_t byte = static_cast<std::uint8_t>(c);
        core::detail::AppendWiping(line, std::span(&byte, 1));
    }
}

// The terminal and its settings to put back if a signal ends the prompt.
volatile std::sig_atomic_t g_terminal = -1;
struct termios g_savedTerminal;

void RestoreTerminalAndReraise(int signalNumber)
{
    if (g_terminal >= 0)
        ::tcsetattr(g_terminal, TCSAFLUSH, &g_savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

constexpr int kSignalsEndingPrompt[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void Show(int terminal, const char* text)
{
    for (std::size_t done = 0, size = std::strlen(text); done < size;) {
        const ssize_t written = ::write(terminal, text + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // the prompt is a courtesy; reading tells whether the terminal is there
        done += static_cast<std::size_t>(written);
    }
}

LineRead PromptWithoutEcho(int terminal, const char* prompt, std::string& line)
{
    if (::tcgetattr(terminal, &g_savedTerminal) != 0)
        return LineRead::Failed;
    struct termios quiet = g_savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    for (int s : kSignalsEndingPrompt)
        std::signal(s, RestoreTerminalAndReraise);
    g_terminal = terminal;
    // Echo goes off before the prompt shows, so nothing typed after it can echo;
    // anything typed ahead of it is dropped.
    if (::tcsetattr(terminal, TCSAFLUSH, &quiet) != 0) {
        g_terminal = -1;
        return LineRead::Failed;
    }
    Show(terminal, prompt);
    const LineRead read = ReadLine(terminal, line);
    const int readErrno = errno;
    ::tcsetattr(terminal, TCSADRAIN, &g_savedTerminal);
    g_terminal = -1;
    for (int s : kSignalsEndingPrompt)
        std::signal(s, SIG_DFL);
    errno = readErrno;  // for the caller's report when nothing was read
    return read;
}

PasswordOutcome Refused(int exitCode, std::string problem)
{
    return {std::nullopt, exitCode, std::move(problem)};
}

PasswordOutcome Accept(std::string_view typed, PasswordUse use)
{
    std::string password = TrimWhiteSpace(typed);
    if (auto problem = ProblemWithPassword(password, use))
        return Refused(kExitUsage, AboutProgram(*problem));
    return {std::move(password), kExitSuccess, {}};
}

// The first line of an input that is not a terminal: nothing is asked, and
// the password is not confirmed.
PasswordOutcome FirstLineOf(int fd, const std::string& name, PasswordUse use)
{
    std::string line;
    const core::detail::WipeOnExit wipeLine(line);
    switch (ReadLine(fd, line)) {
    case LineRead::Done:
        return Accept(line, use);
    case LineRead::TooLong:
        return Refused(kExitUsage, AboutFile(name, "The first line is longer than any password"));
    case LineRead::Failed:
        break;
    }
    return Refused(kExitFailure, AboutFile(name, std::string("Cannot read the password: ") + std::strerror(errno)));
}

PasswordOutcome FromFile(const std::string& path, PasswordUse use)
{
    // A pipe is welcome (--password-file <(pass show picture)); a terminal
    // does not become the controlling one.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Refused(kExitFailure, AboutFile(path, std::string("Cannot read the password: ") + std::strerror(errno)));
    PasswordOutcome outcome = FirstLineOf(fd, path, use);
    ::close(fd);
    return outcome;
}

class Terminal {
public:
    Terminal()
    {
        do {
            m_fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        } while (m_fd < 0 && errno == EINTR);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

PasswordOutcome FromTerminal(PasswordUse use)
{
    const Terminal terminal;
    if (terminal.fd() < 0)
        return Refused(kExitUsage, AboutProgram("There is no terminal to ask for the password on: give it with "
                                                "--password-file, --password-fd or --password-stdin"));
    const auto readFailure = [] {
        return Refused(kExitFailure,
                       AboutProgram(std::string("Cannot read the password from the terminal: ") + std::strerror(errno)));
    };
    std::string first;
    const core::detail::WipeOnExit wipeFirst(first);
    if (PromptWithoutEcho(terminal.fd(), "Password: ", first) != LineRead::Done)
        return readFailure();
    PasswordOutcome outcome = Accept(first, use);
    if (!outcome.password || use == PasswordUse::Unlock)
        return outcome;

    std::string second;
    const core::detail::WipeOnExit wipeSecond(second);
    if (PromptWithoutEcho(terminal.fd(), "Confirm password: ", second) != LineRead::Done)
        return readFailure();
    if (TrimWhiteSpace(second) != *outcome.password)
        return Refused(kExitUsage, AboutProgram(kPasswordConfirmationFailed));
    return outcome;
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

PasswordOutcome ObtainPassword(const PasswordOrigin& origin, PasswordUse use)
{
    switch (origin.kind) {
    case PasswordOrigin::Kind::StandardInput:
        return FirstLineOf(STDIN_FILENO, std::string(kStandardInputName), use);
    case PasswordOrigin::Kind::File:
        return FromFile(origin.path, use);
    case PasswordOrigin::Kind::Descriptor:
        return FirstLineOf(origin.fd, "file descriptor " + std::to_string(origin.fd), use);
    case PasswordOrigin::Kind::Terminal:
        break;
    }
    return FromTerminal(use);
}

} // namespace tavrisk::cli
