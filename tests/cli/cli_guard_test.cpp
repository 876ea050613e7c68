// Files that only look regular, locks another program never lets go of, and
// an extraction stopped by a signal: the tool refuses, waits a bounded time
// saying why, or stops, and in every case leaves nothing changed behind.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavrisk::test {
namespace {

// Kernel files the tool must not touch: its own process name in /proc is one
// a test may safely show to it (writing there would only rename the tool).
TEST_F(CliTest, KernelFilesAreRefusedBeforeAnyIO)
{
    WriteFile(PathOf("memo.txt"), "memo");
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--file", PathOf("memo.txt"), "--legacy"}, "abcd").exitCode, 0);
    const std::string before = ReadFile(Carrier());
    struct Case {
        std::vector<std::string> args;
        std::string refused;
    } cases[] = {
        {{"hide", "/proc/self/comm", "--text", "x", "--legacy", "--password-stdin"}, "/proc/self/comm"},
        {{"info", "/proc/self/comm"}, "/proc/self/comm"},
        {{"hide", Carrier(), "--file", "/proc/self/status", "--legacy", "--password-stdin"}, "/proc/self/status"},
        {{"hide", Carrier(), "--text-file", "/proc/self/status", "--password-stdin"}, "/proc/self/status"},
        {{"retrieve", Carrier(), "--output-dir", "/proc/self", "--password-stdin"}, "/proc/self"},
        {{"retrieve", Carrier(), "-o", "/proc/self/comm", "--overwrite", "--password-stdin"}, "/proc/self"},
        {{"info", "/sys/kernel/uevent_seqnum"}, "/sys/kernel/uevent_seqnum"},
    };
    for (const Case& c : cases) {
        if (!Exists(c.refused))
            continue;
        const CliRun run = RunCli(c.args, "abcd\n");
        EXPECT_EQ(run.exitCode, 1) << c.refused << ": " << run.err;
        EXPECT_EQ(run.err, "tavrisk-cli: " + c.refused +
                               ": Belongs to the kernel (proc, sysfs or the like), not to a disk; refused, nothing "
                               "was changed\n")
            << run.err;
    }
    EXPECT_EQ(ReadFile(Carrier()), before);
}

// Holds an exclusive flock on a file, as any program that can read it may.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST_F(CliTest, LockedCarrierIsWaitedForABoundedTimeThenRefused)
{
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "kept", "--legacy"}, "abcd").exitCode, 0);
    const std::string before = ReadFile(Carrier());
    const HeldLock lock(Carrier());
    const std::string waiting =
        "tavrisk-cli: " + Carrier() + ": In use by another program; waiting up to 0.3 seconds for it to finish...\n";
    const std::string refused = "tavrisk-cli: " + Carrier() +
                                ": Still in use by another program; nothing was changed. Try again once it is done\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"info", Carrier(), "--lock-wait", "0.3"},
             {"hide", Carrier(), "--text", "more", "--legacy", "--lock-wait", "0.3", "--password-stdin"},
             {"retrieve", Carrier(), "--lock-wait", "0.3", "--password-stdin"},
             {"remove", Carrier(), "--lock-wait", "0.3", "--password-stdin"},
         }) {
        const CliRun run = RunCli(args, "abcd\n");
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, waiting + refused) << args[0];
        EXPECT_EQ(run.out, "") << args[0];
    }
    EXPECT_EQ(ReadFile(Carrier()), before);
}

TEST_F(CliTest, LockLetGoDuringTheWaitLetsTheCommandRun)
{
    HeldLock lock(Carrier());
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::execl(TAVRISK_CLI_PATH, TAVRISK_CLI_PATH, "info", Carrier().c_str(), "--lock-wait", "60",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(err[1]);
    // Once the tool says it waits, the other program lets go.
    std::string told;
    char buffer[512];
    while (told.find('\n') == std::string::npos) {
        const ssize_t got = ::read(err[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        told.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_NE(told.find(": In use by another program; waiting up to 60 seconds"), std::string::npos) << told;
    lock.Release();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(err[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The extraction of a large strong file stopped by SIGINT or SIGTERM at
// moments spread over its run leaves the folder empty, or holding the whole
// file when the signal came after it was complete; the tool ends by the signal.
TEST_F(CliTest, ExtractionStoppedBySignalsLeavesNothingBehind)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t size = std::size_t{8} << 20;
#else
    const std::size_t size = std::size_t{48} << 20;
#endif
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteFile(PathOf("large.bin"), content);
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--file", PathOf("large.bin"), "--strong"}, "strong-pass")
                  .exitCode,
              0);
    std::filesystem::remove(PathOf("large.bin"));
    const std::string out = PathOf("out");
    std::filesystem::create_directory(out);

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    ASSERT_EQ(RunCliWithPassword({"retrieve", Carrier(), "--output-dir", out}, "strong-pass").exitCode, 0);
    const auto took = Clock::now() - started;
    std::filesystem::remove(out + "/large.bin");

    int stopped = 0;
    for (int i = 0; i < 12; ++i) {
        const int signalNumber = i % 2 == 0 ? SIGINT : SIGTERM;
        int in[2];
        ASSERT_EQ(::pipe(in), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(in[0], STDIN_FILENO);
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            ::execl(TAVRISK_CLI_PATH, TAVRISK_CLI_PATH, "retrieve", Carrier().c_str(), "--output-dir", out.c_str(),
                    "--password-stdin", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ASSERT_EQ(::write(in[1], "strong-pass\n", 12), 12);
        ::close(in[1]);
        // From the middle of the key derivation to past the end of the run.
        std::this_thread::sleep_for(took * (i + 1) / 11);
        ::kill(child, signalNumber);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const auto left = std::vector<std::filesystem::directory_entry>(
            std::filesystem::directory_iterator(out), std::filesystem::directory_iterator());
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signalNumber) << i;
            ++stopped;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << i;
        }
        ASSERT_LE(left.size(), 1u) << i;
        if (!left.empty()) {
            EXPECT_EQ(left[0].path().filename(), "large.bin") << i;
            EXPECT_EQ(ReadFile(left[0].path().string()), content) << i;
            std::filesystem::remove(left[0].path());
        }
    }
    EXPECT_GT(stopped, 0);
}

} // namespace
} // namespace tavrisk::test
