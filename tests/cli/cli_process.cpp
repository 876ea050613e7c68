#include "tests/cli/cli_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <thread>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrisk::test {

namespace {

std::vector<char*> ArgvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TAVRISK_CLI_PATH));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads what the terminal shows until it ends with prompt (true) or the child
// closed it (false). Empty prompt: read to the end.
bool ReadTerminalUntil(int master, std::string& shown, const std::string& prompt)
{
    for (;;) {
        if (!prompt.empty() && shown.size() >= prompt.size() &&
            shown.compare(shown.size() - prompt.size(), prompt.size(), prompt) == 0)
            return true;
        // A guard against a child stuck waiting for input, not a speed check.
        struct pollfd readable = {master, POLLIN, 0};
        const int ready = ::poll(&readable, 1, 30000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[1024];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            shown.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;  // EIO once the child has closed its side
    }
}

void MakePipe(int fds[2])
{
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
}

void WriteInput(int fd, const std::string& input)
{
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // the child stopped reading: fine, it ends on its own
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The terminal side of a child's controlling pseudo-terminal: what it shows,
// and the replies typed once their prompt shows.
class TerminalSide {
public:
    TerminalSide(int master, const std::vector<TerminalReply>& replies) : m_master(master), m_replies(replies) {}
    void Take(const char* bytes, std::size_t size, std::string& shown)
    {
        shown.append(bytes, size);
        while (m_next < m_replies.size() && shown.size() >= m_replies[m_next].prompt.size() &&
               shown.compare(shown.size() - m_replies[m_next].prompt.size(), std::string::npos,
                             m_replies[m_next].prompt) == 0) {
            const std::string& typed = m_replies[m_next++].typed;
            if (::write(m_master, typed.data(), typed.size()) < 0)
                break;
        }
    }

private:
    int m_master;
    const std::vector<TerminalReply>& m_replies;
    std::size_t m_next = 0;
};

// Drains stdout, stderr and the terminal together, so no pipe can fill up and
// block the child, until both pipes are closed.
void ReadOutputs(int outFd, int errFd, int masterFd, CliRun& run, TerminalSide* terminal)
{
    struct pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {masterFd, POLLIN, 0}};
    std::string* sinks[3] = {&run.out, &run.err, &run.terminal};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // A guard against a child stuck waiting for input, not a speed check.
        const int ready = ::poll(fds, masterFd >= 0 ? 3 : 2, 60000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                if (i == 2)
                    terminal->Take(buffer, static_cast<std::size_t>(n), run.terminal);
                else
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                if (i < 2)
                    ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    for (int fd : {fds[0].fd, fds[1].fd})
        if (fd >= 0)
            ::close(fd);
}

// A pseudo-terminal for a child to take as its controlling terminal.
struct PseudoTerminal {
    int master = -1;
    int slave = -1; // kept open here too, so the terminal outlives the child's use of it
    std::string slaveName;
};

PseudoTerminal OpenPseudoTerminal()
{
    PseudoTerminal pty;
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    pty.slaveName = ::ptsname(pty.master);
    pty.slave = ::open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.slave < 0)
        throw std::runtime_error("cannot open " + pty.slaveName);
    return pty;
}

} // namespace

CliRun RunCli(const std::vector<std::string>& args, const CliOptions& options)
{
    int in[2], out[2], err[2], extra[2] = {-1, -1};
    MakePipe(in);
    MakePipe(out);
    MakePipe(err);
    if (options.descriptor3)
        MakePipe(extra);
    std::optional<PseudoTerminal> pty;
    if (!options.terminalReplies.empty())
        pty = OpenPseudoTerminal();
    // A child that exits before reading its input must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A session of its own: no controlling terminal but the one given here.
        ::setsid();
        if (pty) {
            const int terminal = ::open(pty->slaveName.c_str(), O_RDWR);
            if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0)
                ::_exit(123);
            ::close(terminal);
        }
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (options.descriptor3 && extra[0] != 3)
            ::dup2(extra[0], 3);
        // Only the child's own ends stay: a write end of its input left open would never let it end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], extra[0], extra[1]})
            if (fd > 3 || (fd == 3 && !options.descriptor3))
                ::close(fd);
        if (!options.stdinPath.empty()) {
            const int file = ::open(options.stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0 || ::dup2(file, STDIN_FILENO) < 0)
                ::_exit(122);
        }
        if (!options.stdoutPath.empty()) {
            const int file = ::open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0)
                ::_exit(124);
        }
        std::signal(SIGPIPE, SIG_DFL);
        for (const auto& [name, value] : options.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
            ::_exit(126);
        const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
        if (options.addressSpaceLimit != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(125);
        std::vector<char*> argv = ArgvOf(args);
        ::execv(TAVRISK_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    std::thread feeder(WriteInput, in[1], options.input);
    std::thread feeder3;
    if (options.descriptor3) {
        ::close(extra[0]);
        feeder3 = std::thread(WriteInput, extra[1], *options.descriptor3);
    }

    CliRun run;
    std::optional<TerminalSide> terminal;
    if (pty)
        terminal.emplace(pty->master, options.terminalReplies);
    ReadOutputs(out[0], err[0], pty ? pty->master : -1, run, terminal ? &*terminal : nullptr);
    run.exitCode = WaitForExit(pid);
    feeder.join();
    if (feeder3.joinable())
        feeder3.join();
    if (pty) {
        ::close(pty->slave);
        ::close(pty->master);
    }
    return run;
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& input, const std::string& workingFolder,
              std::size_t addressSpaceLimit)
{
    CliOptions options;
    options.input = input;
    options.workingFolder = workingFolder;
    options.addressSpaceLimit = addressSpaceLimit;
    return RunCli(args, options);
}

CliRun RunCliWithStdout(const std::string& stdoutPath, const std::vector<std::string>& args, const std::string& input,
                        std::size_t addressSpaceLimit)
{
    CliOptions options;
    options.input = input;
    options.addressSpaceLimit = addressSpaceLimit;
    options.stdoutPath = stdoutPath;
    return RunCli(args, options);
}

CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::vector<TerminalReply>& replies)
{
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        std::vector<char*> argv = ArgvOf(args);
        ::execv(TAVRISK_CLI_PATH, argv.data());
        ::_exit(127);
    }
    CliRun run;
    for (const TerminalReply& reply : replies) {
        if (!ReadTerminalUntil(master, run.out, reply.prompt))
            break;
        if (::write(master, reply.typed.data(), reply.typed.size()) < 0)
            break;
    }
    ReadTerminalUntil(master, run.out, {});
    ::close(master);  // a child still waiting for input gets a hangup
    run.exitCode = WaitForExit(pid);
    return run;
}

CliRun RunCliWithPassword(std::vector<std::string> args, const std::string& password,
                          const std::string& workingFolder)
{
    args.push_back("--password-stdin");
    return RunCli(args, password + "\n", workingFolder);
}

} // namespace tavrisk::test
