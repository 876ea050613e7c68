// Hide, replace and remove made to fail at many points of their writing:
// after every failure an error came back and the carrier is byte for byte
// what it was, with no note of an unfinished operation left on it.

#include "reliability_support.h"

#include "core/carrier_test_hooks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <system_error>
#include <thread>

namespace tavrisk::core::test {
namespace {

class FaultInjection : public CarrierTest {
protected:
    void TearDown() override
    {
        core::testing::SetStrongWriteCost(std::nullopt);
        CarrierTest::TearDown();
    }
    // A carrier holding one earlier block, which every failure must leave alone.
    std::string CarrierWithABlock()
    {
        const std::string carrier = MakeCarrier();
        EXPECT_TRUE(HideText(carrier, "older1", "the earlier block"));
        return carrier;
    }
    void ExpectUnchanged(const std::string& carrier, const Bytes& before, const std::string& what)
    {
        EXPECT_EQ(ReadAll(carrier), before) << what;
        EXPECT_FALSE(HasPendingNote(carrier)) << what;
    }
};

// Offsets 0 .. length-1 when the block is small, else a spread that covers
// its head, every buffer boundary and its trailer.
std::vector<std::uint64_t> OffsetsAcross(std::uint64_t length)
{
    std::set<std::uint64_t> offsets;
    if (length <= 400) {
        for (std::uint64_t k = 0; k < length; ++k)
            offsets.insert(k);
    } else {
        for (std::uint64_t k = 0; k < 40; ++k)
            offsets.insert(k);
        for (std::uint64_t mib = 1; (mib << 20) < length; ++mib)
            for (std::uint64_t k : {(mib << 20) - 1, mib << 20, (mib << 20) + 1})
                offsets.insert(k);
        for (std::uint64_t k = 1; k <= 13; ++k)
            offsets.insert(length - k);
        for (std::uint64_t k = 1; k < 8; ++k)
            offsets.insert(length * k / 8);
    }
    return {offsets.begin(), offsets.end()};
}

// The same, plus every chunk boundary of a strong block (header, then chunks
// of C + 17 bytes) and the bytes either side of it.
std::vector<std::uint64_t> StrongOffsetsAcross(std::uint64_t length)
{
    std::vector<std::uint64_t> offsets = OffsetsAcross(length);
    std::set<std::uint64_t> all(offsets.begin(), offsets.end());
    for (std::uint64_t boundary = kStrongHeaderSize; boundary < length; boundary += kStrongChunkSize + kStrongChunkOverhead)
        for (std::uint64_t k : {boundary - 1, boundary, boundary + 1})
            all.insert(k);
    return {all.begin(), all.end()};
}

TEST_F(FaultInjection, FileSizeLimitAtEveryOffsetOfAHide)
{
    const std::string carrier = CarrierWithABlock();
    const Bytes before = ReadAll(carrier);
    const std::uint64_t bigSize = (5u << 20) / 2 + 7;
    const std::string big = MakeFile("big.bin", PatternBytes(bigSize));
    // Strong blocks at the reader's lowest cost; the children inherit it.
    core::testing::SetStrongWriteCost(StrongCost{1, 8});
    struct Case {
        const char* what;
        std::uint64_t blockLength;
        std::function<Error()> hide;
    } cases[] = {
        {"text", *TextBlockLength(6, 20), [&] { return HideText(carrier, "pw1234", "twenty bytes of text"); }},
        {"large file", *FileBlockLength(6, 7, bigSize), [&] { return HideFile(carrier, "pw1234", big); }},
        {"strong text", *StrongBlockLength(1 + 20),
         [&] { return HideText(carrier, "pw123456", "twenty bytes of text", BlockCipher::Strong); }},
        {"strong large file (3 chunks)", *StrongBlockLength(2 + 7 + bigSize),
         [&] { return HideFile(carrier, "pw123456", big, BlockCipher::Strong); }},
    };
    for (const auto& c : cases) {
        for (std::uint64_t offset : StrongOffsetsAcross(c.blockLength)) {
            const std::string what = std::string(c.what) + " cut at block offset " + std::to_string(offset);
            const auto outcome = RunUnderFileSizeLimit(before.size() + offset, c.hide);
            ASSERT_TRUE(outcome.exited) << what;
            EXPECT_EQ(outcome.status, Status::WriteFailed) << what;
            EXPECT_EQ(outcome.osError, EFBIG) << what;
            ExpectUnchanged(carrier, before, what);
        }
    }
}

TEST_F(FaultInjection, FileSizeLimitAtEveryOffsetOfAReplace)
{
    const std::string big = MakeFile("big.bin", PatternBytes(3u << 20));
    core::testing::SetStrongWriteCost(StrongCost{1, 8});
    struct Case {
        const char* what;
        std::string oldText;
        NewBlock replacement;
    } cases[] = {
        {"longer text", "old", {BlockKind::Text, "new123", std::string(90, 'n'), {}}},
        {"shorter text", std::string(90, 'o'), {BlockKind::Text, "new123", "short", {}}},
        {"large file over a text", "old", {BlockKind::File, "new123", {}, big}},
        {"strong large file over a text", "old", {BlockKind::File, "new12345", {}, big, BlockCipher::Strong}},
    };
    for (const auto& c : cases) {
        const std::string carrier = CarrierWithABlock();
        ASSERT_TRUE(HideText(carrier, "old123", c.oldText));
        const Bytes before = ReadAll(carrier);
        const auto block = UnlockLastBlock(carrier, "old123");
        ASSERT_TRUE(block);
        // The file grows to at most copy position + new length; every limit short of that fails.
        const std::uint64_t start = block->location.start;
        const std::uint64_t newLength = c.replacement.cipher == BlockCipher::Strong ? *StrongBlockLength(2 + 7 + (3u << 20))
                                        : c.replacement.kind == BlockKind::Text
                                            ? *TextBlockLength(6, c.replacement.text.size())
                                            : *FileBlockLength(6, 7, 3u << 20);
        const std::uint64_t peak = std::max<std::uint64_t>(before.size(), start + newLength) + newLength;
        for (std::uint64_t offset : StrongOffsetsAcross(peak - before.size())) {
            const std::string what = std::string(c.what) + ", limit at +" + std::to_string(offset);
            const auto outcome = RunUnderFileSizeLimit(before.size() + offset, [&] {
                return ReplaceLastBlock(carrier, *block, c.replacement);
            });
            ASSERT_TRUE(outcome.exited) << what;
            EXPECT_EQ(outcome.status, Status::WriteFailed) << what;
            EXPECT_EQ(outcome.osError, EFBIG) << what;
            ExpectUnchanged(carrier, before, what);
        }
        // With room for its peak the replace goes through.
        const auto outcome = RunUnderFileSizeLimit(peak, [&] { return ReplaceLastBlock(carrier, *block, c.replacement); });
        EXPECT_EQ(outcome.status, Status::Ok) << c.what;
        EXPECT_EQ(ReadAll(carrier).size(), start + newLength) << c.what;
    }
}

// A tmpfs of 1 MiB mounted for the test (root only; skipped elsewhere).
class FullFileSystem : public FaultInjection {
protected:
    void SetUp() override
    {
        FaultInjection::SetUp();
        m_mount = PathOf("small");
        ASSERT_EQ(::mkdir(m_mount.c_str(), 0700), 0);
        if (::mount("tavrisk-test", m_mount.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_mount.c_str(), MNT_DETACH);
        FaultInjection::TearDown();
    }
    std::string m_mount;
    bool m_mounted = false;
};

TEST_F(FullFileSystem, HideAndReplaceFailingForSpaceChangeNothing)
{
    const std::string carrier = m_mount + "/picture.jpg";
    WriteAll(carrier, JpegLikeImage());
    ASSERT_TRUE(HideText(carrier, "older1", "the earlier block"));
    const Bytes before = ReadAll(carrier);
    const std::string tooBig = MakeFile("big.bin", PatternBytes(2u << 20)); // outside the small file system

    const Error hide = HideFile(carrier, "pw1234", tooBig);
    EXPECT_EQ(hide.status, Status::WriteFailed);
    EXPECT_EQ(hide.osError, ENOSPC);
    EXPECT_EQ(hide.path, carrier);
    ExpectUnchanged(carrier, before, "hide");

    const auto block = UnlockLastBlock(carrier, "older1");
    ASSERT_TRUE(block);
    const Error replace = ReplaceLastBlock(carrier, *block, NewBlock{BlockKind::File, "new123", {}, tooBig});
    EXPECT_EQ(replace.status, Status::WriteFailed);
    EXPECT_EQ(replace.osError, ENOSPC);
    ExpectUnchanged(carrier, before, "replace");

    // Fill the rest to different depths: each hide either fits or fails cleanly.
    const std::string middle = MakeFile("middle.bin", PatternBytes(96u << 10));
    int failed = 0;
    for (std::uint64_t free = 0; free <= (160u << 10); free += 8u << 10) {
        const std::string filler = m_mount + "/filler";
        ::unlink(filler.c_str());
        const std::uint64_t room = (1u << 20) - 4096 - 8192; // less the carrier's pages
        const std::uint64_t fill = room > free ? room - free : 0;
        WriteAll(filler, PatternBytes(static_cast<std::size_t>(fill)));
        const Error error = HideFile(carrier, "pw1234", middle);
        if (error) {
            const auto newest = UnlockLastBlock(carrier, "pw1234");
            ASSERT_TRUE(newest);
            ASSERT_TRUE(CutLastBlock(carrier, *newest));
        } else {
            ++failed;
            EXPECT_EQ(error.status, Status::WriteFailed) << free;
            EXPECT_EQ(error.osError, ENOSPC) << free;
        }
        ExpectUnchanged(carrier, before, "free " + std::to_string(free));
    }
    EXPECT_GT(failed, 0);
}

TEST_F(FaultInjection, ReadErrorsAndChangesInTheFileToHide)
{
    const std::string carrier = CarrierWithABlock();
    const Bytes before = ReadAll(carrier);

    // A "regular file" of the kernel, whose first read would fail: refused unread.
    const Error proc = HideFile(carrier, "pw1234", "/proc/self/mem");
    EXPECT_EQ(proc.status, Status::PseudoFileSystem);
    EXPECT_EQ(proc.path, "/proc/self/mem");
    ExpectUnchanged(carrier, before, "/proc/self/mem");

    using Hook = int (*)(const std::string&, std::uint64_t);
    struct Case {
        const char* what;
        Hook hook;
        Status status;
    } cases[] = {
        {"I/O error after 2 MiB", [](const std::string&, std::uint64_t offset) { return offset >= (2u << 20) ? EIO : 0; },
         Status::ReadFailed},
        {"shrinks after 1 MiB",
         [](const std::string& path, std::uint64_t offset) {
             if (offset >= (1u << 20)) {
                 EXPECT_EQ(::truncate(path.c_str(), 1000), 0);
             }
             return 0;
         },
         Status::SourceChanged},
        {"grows after 1 MiB",
         [](const std::string& path, std::uint64_t offset) {
             static std::string grown; // once per file
             if (offset >= (1u << 20) && grown != path) {
                 grown = path;
                 AppendAll(path, ToBytes("more"));
             }
             return 0;
         },
         Status::SourceChanged},
    };
    // A strong block's file is read ahead on a thread of its own: its
    // failures come back the same way.
    core::testing::SetStrongWriteCost(StrongCost{1, 8});
    for (const BlockCipher cipher : {BlockCipher::Legacy, BlockCipher::Strong}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (cipher == BlockCipher::Strong ? " (strong)" : "");
            const std::string file = MakeFile(std::string("changing-") + std::to_string(&c - cases) +
                                                  (cipher == BlockCipher::Strong ? "s" : "") + ".bin",
                                              PatternBytes(3u << 20));
            core::testing::TestHooks().beforeSourceRead = c.hook;
            const Error error = HideFile(carrier, "pw123456", file, cipher);
            core::testing::TestHooks() = {};
            EXPECT_EQ(error.status, c.status) << what;
            EXPECT_EQ(error.path, file) << what;
            ExpectUnchanged(carrier, before, what);
        }
    }
}

// Where no thread can be started, the strong writer reads, encrypts and
// writes on the caller's thread, in the same order, with the same rollback.
TEST_F(FaultInjection, StrongPipelineWithoutThreads)
{
    const std::string carrier = CarrierWithABlock();
    const Bytes before = ReadAll(carrier);
    const Bytes content = PatternBytes((5u << 20) / 2 + 7);
    const std::string big = MakeFile("big.bin", content);
    const std::string out = PathOf("out");
    ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
    core::testing::SetStrongWriteCost(StrongCost{1, 8});
    const auto noThreads = [] {
        if (!ForbidThreads())
            ::_exit(97);
    };
    const auto hide = [&] { return HideFile(carrier, "pw123456", big, BlockCipher::Strong); };

    // Threads are really gone in such a child.
    const auto probe = RunInChild(
        [] {
            try {
                std::thread([] {}).join();
                return Success();
            } catch (const std::system_error&) {
                return Failure(Status::OutOfMemory);
            }
        },
        noThreads);
    if (!probe.exited)
        GTEST_SKIP() << "cannot forbid threads here (seccomp)";
    ASSERT_EQ(probe.status, Status::OutOfMemory);

    const auto hidden = RunInChild(hide, noThreads);
    ASSERT_TRUE(hidden.exited);
    ASSERT_EQ(hidden.status, Status::Ok);
    const auto extracted = RunInChild(
        [&] {
            const auto block = UnlockLastBlock(carrier, "pw123456");
            return block ? ExtractHiddenFile(carrier, *block, out, false).error() : block.error();
        },
        noThreads);
    ASSERT_EQ(extracted.status, Status::Ok);
    EXPECT_EQ(ReadAll(out + "/big.bin"), content);
    ASSERT_TRUE(CutLastBlock(carrier, *UnlockLastBlock(carrier, "pw123456")));
    ASSERT_EQ(ReadAll(carrier), before);

    // A write failing in the second chunk is rolled back as with threads.
    const auto limited = RunInChild(hide, [&] {
        noThreads();
        const rlimit rl{before.size() + kStrongChunkSize + kStrongChunkSize / 2,
                        before.size() + kStrongChunkSize + kStrongChunkSize / 2};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(99);
    });
    ASSERT_TRUE(limited.exited);
    EXPECT_EQ(limited.status, Status::WriteFailed);
    EXPECT_EQ(limited.osError, EFBIG);
    ExpectUnchanged(carrier, before, "no threads, file-size limit");
}

TEST_F(FaultInjection, CarrierRemovedOrReplacedBetweenUnlockAndChange)
{
    const std::string carrier = CarrierWithABlock();
    auto block = UnlockLastBlock(carrier, "older1");
    ASSERT_TRUE(block);
    const NewBlock replacement{BlockKind::Text, "new123", "new", {}};

    ASSERT_EQ(::unlink(carrier.c_str()), 0);
    for (const Error& error : {CutLastBlock(carrier, *block), ReplaceLastBlock(carrier, *block, replacement)}) {
        EXPECT_EQ(error.status, Status::OpenFailed);
        EXPECT_EQ(error.osError, ENOENT);
        EXPECT_EQ(error.path, carrier);
    }
    EXPECT_NE(::access(carrier.c_str(), F_OK), 0) << "nothing is created at the carrier's path";

    // Another picture under the same name: its last block is not the one unlocked.
    WriteAll(carrier, JpegLikeImage());
    ASSERT_TRUE(HideText(carrier, "older1", "another block"));
    const Bytes other = ReadAll(carrier);
    EXPECT_EQ(CutLastBlock(carrier, *block).status, Status::CarrierChanged);
    EXPECT_EQ(ReplaceLastBlock(carrier, *block, replacement).status, Status::CarrierChanged);
    ExpectUnchanged(carrier, other, "another picture");
}

TEST_F(FaultInjection, CarrierMadeReadOnlyBetweenOrDuringSteps)
{
    const std::string carrier = CarrierWithABlock();
    if (!KeepsPendingNotes(m_dir.string()))
        GTEST_SKIP() << "no extended attributes here: operations run unrecorded";
    if (!SetImmutable(carrier, true))
        GTEST_SKIP() << "cannot make a file immutable here (needs root and ext4, xfs, btrfs or tmpfs)";
    ASSERT_TRUE(SetImmutable(carrier, false));
    const Bytes before = ReadAll(carrier);
    auto block = UnlockLastBlock(carrier, "older1");
    ASSERT_TRUE(block);

    // Between unlocking and acting: refused before anything is written.
    ASSERT_TRUE(SetImmutable(carrier, true));
    EXPECT_EQ(CutLastBlock(carrier, *block).osError, EPERM);
    EXPECT_EQ(ReplaceLastBlock(carrier, *block, NewBlock{BlockKind::Text, "new123", "x", {}}).osError, EPERM);
    EXPECT_EQ(HideText(carrier, "pw1234", "x").osError, EPERM);
    ASSERT_TRUE(SetImmutable(carrier, false));
    ExpectUnchanged(carrier, before, "immutable before the change");

    // During it: what was written cannot be taken back while the file stays
    // immutable, but the note left on it lets the next operation, here a
    // mere probe, put it right once it can be written again.
    static const char* freezeAt;
    core::testing::TestHooks().atStep = [](const char* step, const std::string& path) {
        if (std::string_view(step) == freezeAt) {
            ASSERT_TRUE(SetImmutable(path, true));
        }
    };
    const Bytes newText = BuildTextBlock("new123", std::string(50, 'n'));
    Bytes replaced(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(block->location.start));
    replaced.insert(replaced.end(), newText.begin(), newText.end());
    Bytes appended = before;
    appended.insert(appended.end(), newText.begin(), newText.end());
    struct Case {
        const char* step;
        bool replace;
        Status status;
        Bytes repaired;
    } cases[] = {
        {"recorded", false, Status::WriteFailed, before},
        // The block is whole and flushed: the hide has succeeded; only its note
        // could not go, and the next touch drops it and keeps the block.
        {"written", false, Status::Ok, appended},
        {"moving", true, Status::WriteFailed, replaced}, // new block complete at its copy: move finished
    };
    for (const auto& c : cases) {
        freezeAt = c.step;
        const Error error = c.replace ? ReplaceLastBlock(carrier, *block, NewBlock{BlockKind::Text, "new123", std::string(50, 'n'), {}})
                                      : HideText(carrier, "new123", std::string(50, 'n'));
        EXPECT_EQ(error.status, c.status) << c.step;
        EXPECT_EQ(error.osError, c.status == Status::Ok ? 0 : EPERM) << c.step;
        EXPECT_TRUE(HasPendingNote(carrier)) << c.step;
        ASSERT_TRUE(SetImmutable(carrier, false));
        const auto probe = ProbeCarrier(carrier);
        ASSERT_TRUE(probe) << c.step;
        EXPECT_EQ(probe->size, c.repaired.size()) << c.step;
        ExpectUnchanged(carrier, c.repaired, c.step);
        WriteAll(carrier, before);
    }
}

// The user is told: the CLI reports the failure with the carrier's path and
// exits 1, the picture unchanged.
TEST_F(FaultInjection, CliReportsInjectedFailures)
{
    const std::string carrier = CarrierWithABlock();
    const Bytes before = ReadAll(carrier);
    const auto limited = RunCli({"hide", carrier, "--text", "a text too far", "--legacy", "--password-stdin"}, "pw1234\n",
                                before.size() + 10);
    if (!limited)
        GTEST_SKIP() << "tavrisk-cli is not built here";
    EXPECT_EQ(limited->exitCode, 1);
    EXPECT_NE(limited->err.find(carrier), std::string::npos) << limited->err;
    ExpectUnchanged(carrier, before, "cli hide under a file-size limit");

    const auto unreadable = RunCli({"hide", carrier, "--file", "/proc/self/mem", "--legacy", "--password-stdin"},
                                   "pw1234\n");
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->exitCode, 1);
    EXPECT_NE(unreadable->err.find("/proc/self/mem"), std::string::npos) << unreadable->err;
    ExpectUnchanged(carrier, before, "cli hide of an unreadable file");

    if (SetImmutable(carrier, true)) {
        const auto frozen = RunCli({"remove", carrier, "--password-stdin"}, "older1\n");
        SetImmutable(carrier, false);
        ASSERT_TRUE(frozen);
        EXPECT_EQ(frozen->exitCode, 1);
        EXPECT_NE(frozen->err.find(carrier), std::string::npos) << frozen->err;
        ExpectUnchanged(carrier, before, "cli remove from an immutable picture");
    }
}

} // namespace
} // namespace tavrisk::core::test
