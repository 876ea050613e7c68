#include "tests/cli/cli_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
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

// Drain stdout and stderr together so neither pipe can fill up and block the child.
void ReadOutputs(int outFd, int errFd, std::string& out, std::string& err)
{
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

namespace {

CliRun Run(const std::vector<std::string>& args, const std::string& input, const std::string& workingFolder,
           std::size_t addressSpaceLimit, const std::string& stdoutPath)
{
    int in[2], out[2], err[2];
    MakePipe(in);
    MakePipe(out);
    MakePipe(err);
    // A child that exits before reading its input must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        if (!stdoutPath.empty()) {
            const int file = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0)
                ::_exit(124);
        }
        std::signal(SIGPIPE, SIG_DFL);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
            ::_exit(126);
        const rlimit limit{addressSpaceLimit, addressSpaceLimit};
        if (addressSpaceLimit != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(125);
        std::vector<char*> argv = ArgvOf(args);
        ::execv(TAVRISK_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    WriteInput(in[1], input);

    CliRun run;
    ReadOutputs(out[0], err[0], run.out, run.err);
    run.exitCode = WaitForExit(pid);
    return run;
}

} // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& input,
              const std::string& workingFolder, std::size_t addressSpaceLimit)
{
    return Run(args, input, workingFolder, addressSpaceLimit, {});
}

CliRun RunCliWithStdout(const std::string& stdoutPath, const std::vector<std::string>& args, const std::string& input,
                        std::size_t addressSpaceLimit)
{
    return Run(args, input, {}, addressSpaceLimit, stdoutPath);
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
