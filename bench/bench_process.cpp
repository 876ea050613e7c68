/*
 * Runs a command in a child process and measures it: the steady clock is read just before fork and
 * again once wait4 has reaped the child, and the peak resident memory comes from wait4's rusage.
 * RunShellMeasured sends a script through sh -c, and ShellQuote turns one word into a single sh
 * word that can be spliced into such a script.
 */
#include "bench/bench_process.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrisk::bench {

Measurement RunMeasured(const std::vector<std::string>& argv, const std::string& stdinPath)
{
    // The pointer array is built before fork, so the child only has to call execvp. The const_cast
    // is needed because execvp takes char*, and the strings stay alive because argv is held by
    // reference.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (!stdinPath.empty()) {
            const int fd = ::open(stdinPath.c_str(), O_RDONLY);
            // Exit status 126 marks a stdin that could not be opened or redirected, and 127 marks
            // a failed exec, so the parent can tell the two apart in exitCode.
            if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0)
                ::_exit(126);
            ::close(fd);
        }
        // Only the timing table goes to the terminal: the commands' own words are dropped.
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDOUT_FILENO);
            ::close(devNull);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // A signal that interrupts the wait is retried.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("wait4 failed");
    }
    const auto end = std::chrono::steady_clock::now();

    Measurement m;
    m.seconds = std::chrono::duration<double>(end - start).count();
    m.peakRssKiB = usage.ru_maxrss;  // KiB on Linux
    // A child ended by a signal reports -1.
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

Measurement RunShellMeasured(const std::string& script)
{
    return RunMeasured({"sh", "-c", script});
}

std::string ShellQuote(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    // For example, it's becomes 'it'\''s': each single quote closes the quoting, adds an escaped
    // quote and reopens the quoting.
    return quoted + "'";
}

} // namespace tavrisk::bench
