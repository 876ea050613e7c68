// Every refused or failed operation leaves the carrier byte for byte as it was.

#include "carrier_test_support.h"

#include "core/carrier_test_hooks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tavrisk::core::test {
namespace {

class Failures : public CarrierTest {};

// Runs operation in a child process whose file-size limit is limit bytes and
// returns the child's report: the status, and 0/1 for "errno was EFBIG". The
// child does not touch SIGXFSZ itself: the core must keep it from being killed.
std::pair<int, int> RunUnderFileSizeLimit(std::uint64_t limit, const std::function<Error()>& operation)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(99);
        const Error error = operation();
        ::_exit(static_cast<int>(error.status) * 2 + (error.osError == EFBIG ? 1 : 0));
    }
    int wstatus = 0;
    EXPECT_EQ(::waitpid(child, &wstatus, 0), child);
    EXPECT_TRUE(WIFEXITED(wstatus)) << "child killed by signal " << WTERMSIG(wstatus);
    const int code = WEXITSTATUS(wstatus);
    return {code / 2, code % 2};
}

TEST_F(Failures, AppendPastTheFileSizeLimitIsRolledBack)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "older1", "kept"));
    const Bytes before = ReadAll(carrier);
    const std::string file = MakeFile("big.bin", PatternBytes(3u << 20)); // several buffers
    struct Case {
        const char* what;
        std::uint64_t limit;
        std::function<Error()> operation;
    } cases[] = {
        {"file block cut mid-content", before.size() + (3u << 19), [&] { return HideFile(carrier, "pw12", file); }},
        {"file block cut in its head", before.size() + 3, [&] { return HideFile(carrier, "pw12", file); }},
        {"text block cut in its trailer", before.size() + 20, [&] { return HideText(carrier, "pw12", "0123456789"); }},
        {"no room at all", before.size(), [&] { return HideText(carrier, "pw12", "x"); }},
    };
    for (const auto& c : cases) {
        const auto [status, efbig] = RunUnderFileSizeLimit(c.limit, c.operation);
        EXPECT_EQ(status, static_cast<int>(Status::WriteFailed)) << c.what;
        EXPECT_EQ(efbig, 1) << c.what;
        EXPECT_EQ(ReadAll(carrier), before) << c.what;
    }
}

TEST_F(Failures, ReplaceWhoseNewBlockCannotBeWrittenKeepsTheOldOne)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "old123", "old text"));
    const Bytes before = ReadAll(carrier);
    const auto block = UnlockLastBlock(carrier, "old123");
    ASSERT_TRUE(block);
    const std::string file = MakeFile("new.bin", PatternBytes(200000));
    const auto [status, efbig] = RunUnderFileSizeLimit(before.size() + 100000, [&] {
        return ReplaceLastBlock(carrier, *block, NewBlock{BlockKind::File, "new123", {}, file});
    });
    EXPECT_EQ(status, static_cast<int>(Status::WriteFailed));
    EXPECT_EQ(efbig, 1);
    EXPECT_EQ(ReadAll(carrier), before);
    EXPECT_TRUE(UnlockLastBlock(carrier, "old123"));
}

TEST_F(Failures, PayloadTooLargeIsRefusedBeforeWriting)
{
    const std::string carrier = MakeCarrier();
    const Bytes before = ReadAll(carrier);
    // A sparse file one byte too large for the length word: nothing of it is read.
    const std::string file = PathOf("huge.bin");
    WriteAll(file, {});
    // L - 8 = 4 + 8 + f + 7 must stay under 2^31.
    ASSERT_EQ(::truncate(file.c_str(), 2147483647LL - 4 - 8 - 7 + 1), 0);
    const Error error = HideFile(carrier, "abcd", file);
    EXPECT_EQ(error.status, Status::PayloadTooLarge);
    EXPECT_EQ(error.path, file);
    EXPECT_EQ(ReadAll(carrier), before);
}

TEST_F(Failures, NonRegularCarriersAreRefused)
{
    const std::string folder = PathOf("folder.jpg");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = PathOf("fifo.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); // nobody ever opens its other end
    const std::string file = MakeFile("f.txt", ToBytes("x"));
    for (const std::string& carrier : {folder, fifo, std::string("/dev/zero")}) {
        EXPECT_EQ(ProbeCarrier(carrier).status(), Status::NotRegularFile) << carrier;
        EXPECT_EQ(ListBlocks(carrier).status(), Status::NotRegularFile) << carrier;
        EXPECT_EQ(UnlockLastBlock(carrier, "abcd").status(), Status::NotRegularFile) << carrier;
        EXPECT_EQ(HideText(carrier, "abcd", "x").status, Status::NotRegularFile) << carrier;
        const Error error = HideFile(carrier, "abcd", file);
        EXPECT_EQ(error.status, Status::NotRegularFile) << carrier;
        EXPECT_EQ(error.path, carrier);
    }
    const Error missing = HideText(PathOf("missing.jpg"), "abcd", "x");
    EXPECT_EQ(missing.status, Status::OpenFailed);
    EXPECT_EQ(missing.osError, ENOENT);
    EXPECT_EQ(missing.path, PathOf("missing.jpg"));
}

TEST_F(Failures, NonRegularFilesToHideAreRefused)
{
    const std::string carrier = MakeCarrier();
    const Bytes before = ReadAll(carrier);
    const std::string folder = PathOf("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {folder, fifo, std::string("/dev/zero")}) {
        const Error error = HideFile(carrier, "abcd", file);
        EXPECT_EQ(error.status, Status::NotRegularFile) << file;
        EXPECT_EQ(error.path, file);
    }
    const Error missing = HideFile(carrier, "abcd", PathOf("missing.bin"));
    EXPECT_EQ(missing.status, Status::OpenFailed);
    EXPECT_EQ(missing.path, PathOf("missing.bin"));
    EXPECT_EQ(ReadAll(carrier), before);
}

TEST_F(Failures, HidingTheCarrierIntoItselfIsRefused)
{
    const std::string carrier = MakeCarrier();
    const Bytes before = ReadAll(carrier);
    EXPECT_EQ(HideFile(carrier, "abcd", carrier).status, Status::SameFile);
    const std::string link = PathOf("hardlink.jpg");
    ASSERT_EQ(::link(carrier.c_str(), link.c_str()), 0);
    EXPECT_EQ(HideFile(carrier, "abcd", link).status, Status::SameFile);
    EXPECT_EQ(ReadAll(carrier), before);
}

TEST_F(Failures, NameLongerThan255BytesIsRefused)
{
    const std::string carrier = MakeCarrier();
    const Bytes before = ReadAll(carrier);
    // No file system here holds such a name, so the name is refused before any open.
    const std::string file = PathOf(std::string(256, 'n'));
    const Error error = HideFile(carrier, "abcd", file);
    EXPECT_EQ(error.status, Status::NameTooLong);
    EXPECT_EQ(error.path, file);
    EXPECT_EQ(ReadAll(carrier), before);
    // 255 bytes is the largest name a block records.
    const std::string longest = MakeFile(std::string(255, 'n'), ToBytes("ok"));
    ASSERT_TRUE(HideFile(carrier, "abcd", longest));
    EXPECT_EQ(UnlockLastBlock(carrier, "abcd")->fileName, std::string(255, 'n'));
}

// A /proc file is regular and claims 0 bytes, yet yields text when read.
// Kernel files look regular (length 0, yet they yield text; some change the
// system when written): as the file to hide, as the carrier and as the
// extraction folder they are refused before anything is read or written.
TEST_F(Failures, KernelFilesAreRefusedUnread)
{
    struct stat info {};
    if (::stat("/proc/self/status", &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0)
        GTEST_SKIP() << "no /proc";
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideFile(carrier, "abcd", MakeFile("kept.txt", ToBytes("kept"))));
    const Bytes before = ReadAll(carrier);
    for (const Error& error : {HideFile(carrier, "abcd", "/proc/self/status"),
                               HideFile(carrier, "password", "/proc/self/status", BlockCipher::Strong)}) {
        EXPECT_EQ(error.status, Status::PseudoFileSystem);
        EXPECT_EQ(error.path, "/proc/self/status");
    }
    EXPECT_EQ(ReadAll(carrier), before);

    // Its own process name is a kernel file a test may safely offer as a carrier.
    const Bytes comm = ReadAll("/proc/self/comm");
    EXPECT_EQ(HideText("/proc/self/comm", "abcd", "x").status, Status::PseudoFileSystem);
    EXPECT_EQ(ProbeCarrier("/proc/self/comm").status(), Status::PseudoFileSystem);
    EXPECT_EQ(ListBlocks("/proc/self/comm").status(), Status::PseudoFileSystem);
    EXPECT_EQ(ReadAll("/proc/self/comm"), comm);
    if (::access("/sys/kernel", F_OK) == 0) {
        EXPECT_EQ(ProbeCarrier("/sys/kernel/uevent_seqnum").status(), Status::PseudoFileSystem);
    }

    const auto block = UnlockLastBlock(carrier, "abcd");
    ASSERT_TRUE(block);
    const auto extracted = ExtractHiddenFile(carrier, *block, "/proc/self", true);
    EXPECT_EQ(extracted.status(), Status::PseudoFileSystem);
    EXPECT_EQ(extracted.error().path, "/proc/self");
}

TEST_F(Failures, FileChangingLengthWhileHiddenIsRefused)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "older1", "kept"));
    const Bytes before = ReadAll(carrier);
    using Hook = void (*)(const std::string&);
    const Hook shrink = [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 1000), 0); };
    const Hook grow = [](const std::string& path) { AppendAll(path, ToBytes("more")); };
    for (Hook hook : {shrink, grow}) {
        const std::string file = MakeFile("changing.bin", PatternBytes(3u << 20));
        core::testing::TestHooks().afterSourceOpened = hook;
        const Error error = HideFile(carrier, "abcd", file);
        EXPECT_EQ(error.status, Status::SourceChanged);
        EXPECT_EQ(error.path, file);
        EXPECT_EQ(ReadAll(carrier), before);
    }
}

} // namespace
} // namespace tavrisk::core::test
