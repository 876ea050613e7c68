/*
 * Test helpers that run work in forked children and inspect files. RunInChild forks, runs an
 * optional prepare step and then the operation, and sends the returned status and OS error back
 * through a pipe. RunUnderFileSizeLimit and RunCli put an RLIMIT_FSIZE on the child before the
 * work starts. StartInChild and WaitForChild split the fork from the wait, so a test can act while
 * the child runs. The other helpers install a seccomp filter against clone and clone3, probe
 * extended attributes, toggle the immutable inode flag, and read a whole file with pread.
 */
#include "reliability_support.h"

#include "core/carrier_pending.h"

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <cstdlib>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tavrisk::core::test {

ChildOutcome RunInChild(const std::function<Error()>& operation, const std::function<void()>& prepare)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (prepare)
            prepare();
        const Error error = operation();
        // The Error is flattened to two ints so that only plain bytes cross the pipe.
        const int report[2] = {static_cast<int>(error.status), error.osError};
        // If the report cannot be written the child exits with 1, and the parent sees a short
        // read.
        const bool sent = ::write(channel[1], report, sizeof report) == sizeof report;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // The -1 default stays when nothing arrives, but then got is false and exited is false, so
    // status should not be trusted.
    int report[2] = {-1, 0};
    const bool got = ::read(channel[0], report, sizeof report) == sizeof report;
    ::close(channel[0]);
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    ChildOutcome outcome;
    // A child killed by a signal, or one whose report never arrived, counts as not exited, even
    // when it ended through _exit.
    outcome.exited = WIFEXITED(wstatus) && got;
    outcome.status = static_cast<Status>(report[0]);
    outcome.osError = report[1];
    return outcome;
}

ChildOutcome RunUnderFileSizeLimit(std::uint64_t limit, const std::function<Error()>& operation)
{
    return RunInChild(operation, [limit] {
        // Soft and hard limits are both set to limit, so the operation cannot raise its own limit
        // again.
        const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(99);
    });
}

pid_t StartInChild(const std::function<Error()>& operation)
{
    const pid_t child = ::fork();
    // An Error that tests true exits with 0, which WaitForChild counts as success.
    if (child == 0)
        ::_exit(operation() ? 0 : 1);
    return child;
}

bool WaitForChild(pid_t child)
{
    int wstatus = 0;
    // Also false when waitpid fails or the child died from a signal.
    return ::waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

bool ForbidThreads()
{
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    // On other architectures the filter is compiled out and nothing is installed.
    return false;
#endif
#if defined(__x86_64__) || defined(__aarch64__)
    // The architecture is checked first, because syscall numbers differ per architecture; a
    // foreign one is allowed. A match on clone3 jumps 2 and a match on clone jumps 1, and both
    // land on the EAGAIN return; every other syscall is allowed.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAGAIN & SECCOMP_RET_DATA)),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    // PR_SET_NO_NEW_PRIVS must come first; without it an unprivileged process may not install a
    // seccomp filter.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#endif
}

bool HasPendingNote(const std::string& path)
{
    // A size query with a null buffer; any nonnegative length, including zero, means the attribute
    // is present.
    return ::getxattr(path.c_str(), detail::kPendingAttribute, nullptr, 0) >= 0;
}

bool KeepsPendingNotes(const std::string& folder)
{
    const std::string probe = folder + "/.xattr-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The probe file is unlinked whether or not the attribute could be set.
    const bool kept = ::fsetxattr(fd, "user.tavrisk.probe", "1", 1, 0) == 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return kept;
}

bool SetImmutable(const std::string& path, bool immutable)
{
    // Read-only access is enough for the flag ioctls; O_NONBLOCK keeps the open of a FIFO or
    // device from blocking.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; every other flag read back is written unchanged.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

std::optional<CliRun> RunCli(const std::vector<std::string>& args, const std::string& input,
                             std::uint64_t fileSizeLimit)
{
#ifdef TAVRISK_CLI_PATH
    int in[2], err[2];
    if (::pipe(in) != 0 || ::pipe(err) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // Standard output is discarded; only standard error is captured.
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        // The pipe originals are closed after dup2, so the CLI sees EOF on stdin once the parent
        // closes its writing end.
        for (int fd : {in[0], in[1], err[0], err[1], devNull})
            ::close(fd);
        if (fileSizeLimit != 0) {
            const rlimit rl{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        std::vector<char*> argv;
        std::string program = TAVRISK_CLI_PATH;
        argv.push_back(program.data());
        // execv takes non-const char*, so args are copied into owned strings whose buffers stay
        // valid up to the exec.
        std::vector<std::string> copies = args;
        for (auto& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);
    const bool written = ::write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(in[1]);
    CliRun run;
    char buffer[4096];
    // Reads standard error until EOF, which comes when every holder of the writing end has closed
    // it.
    for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(got));
    ::close(err[0]);
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    // A short write to stdin or death by a signal gives nullopt; exit code 127 means the exec
    // failed.
    if (!written || !WIFEXITED(wstatus))
        return std::nullopt;
    run.exitCode = WEXITSTATUS(wstatus);
    return run;
#else
    (void)args;
    (void)input;
    (void)fileSizeLimit;
    return std::nullopt;
#endif
}

int FromEnvironment(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset, and atoi turns non-numeric text into 0.
    return value && *value ? std::atoi(value) : fallback;
}

Bytes ReadWhole(const std::string& path)
{
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    if (fd < 0)
        return bytes;
    // pread takes explicit offsets, so the file position moved by lseek does not matter.
    bytes.resize(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        // Stops on an error or an early EOF; EXPECT_EQ below then reports the shortfall.
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    EXPECT_EQ(done, bytes.size()) << path;
    return bytes;
}

} // namespace tavrisk::core::test
