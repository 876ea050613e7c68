// Processes killed (SIGKILL) while they hide, remove, replace or extract a
// large payload, as a legacy block and as a strong one: afterwards the
// carrier is as before or as after, its image bytes and every earlier block
// intact, and the blocks before a torn one are still listed and removable;
// an extraction leaves nothing, or the whole file. Killed both at random
// moments and at chosen steps.

#include "reliability_support.h"

#include "core/carrier_test_hooks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace tavrisk::core::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "pw123456";
constexpr const char* kText = "short old text";

// What one block holds, as unpacked from its bytes.
struct BlockContent {
    BlockKind kind = BlockKind::Text;
    std::string fileName;
    Bytes content; // text or file content
};

class CrashSafety : public CarrierTest, public ::testing::WithParamInterface<BlockCipher> {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        if (!KeepsPendingNotes(m_dir.string()))
            GTEST_SKIP() << "no extended attributes here: operations run unrecorded";
        // Strong blocks at the lowest cost the reader accepts; children inherit it.
        core::testing::SetStrongWriteCost(StrongCost{1, 8});
        m_payloadSize = static_cast<std::size_t>(FromEnvironment("TAVRISK_CRASH_PAYLOAD_MIB", kSanitizedBuild ? 8 : 32)) << 20;
        m_iterations = FromEnvironment("TAVRISK_CRASH_ITERATIONS", kSanitizedBuild ? 12 : 40);
        m_carrier = MakeCarrier();
        ASSERT_TRUE(HideText(m_carrier, "older1", "the oldest block"));
        ASSERT_TRUE(HideFile(m_carrier, "older2", MakeFile("small.bin", PatternBytes(5000, 3))));
        m_before = ReadWhole(m_carrier);
        m_content = PatternBytes(m_payloadSize, 9);
        m_payload = MakeFile("payload.bin", m_content);
    }
    void TearDown() override
    {
        core::testing::SetStrongWriteCost(std::nullopt);
        CarrierTest::TearDown();
    }

    BlockCipher Cipher() const { return GetParam(); }
    Error HidePayload() { return HideFile(m_carrier, kPassword, m_payload, Cipher()); }
    NewBlock PayloadBlock() const { return {BlockKind::File, kPassword, {}, m_payload, Cipher()}; }
    NewBlock TextBlock() const { return {BlockKind::Text, kPassword, kText, {}, Cipher()}; }

    // The one block that follows `under` in now, unpacked under the password.
    std::optional<BlockContent> TopOf(const Bytes& now, const Bytes& under) const
    {
        if (now.size() <= under.size() || !std::equal(under.begin(), under.end(), now.begin()))
            return std::nullopt;
        const auto block = std::span(now).subspan(under.size());
        const auto located = LocateBlock(block);
        if (!located || located->start != 0)
            return std::nullopt;
        BlockContent top;
        if (Cipher() == BlockCipher::Strong) {
            const auto header = ParseStrongHeader(block);
            StrongKey key;
            if (!header || !DeriveStrongKey(kPassword, *header, &key))
                return std::nullopt;
            auto unpacked = UnpackStrongBlock(block, key);
            if (!unpacked)
                return std::nullopt;
            return BlockContent{unpacked->kind, unpacked->fileName, std::move(unpacked->content)};
        }
        if (!CheckPassword(block, kPassword))
            return std::nullopt;
        const auto unpacked = UnpackBlock(block, kPassword);
        if (!unpacked)
            return std::nullopt;
        top.kind = unpacked->kind;
        top.fileName = unpacked->fileName;
        if (top.kind == BlockKind::Text)
            return BlockContent{top.kind, {}, ToBytes(unpacked->text)};
        Bytes content(block.begin() + 2, block.end() - static_cast<std::ptrdiff_t>(kTrailerSize));
        ScrambleWithPassword(content, kPassword);
        top.content.assign(content.begin() + static_cast<std::ptrdiff_t>(unpacked->contentOffset - 2), content.end());
        return top;
    }
    bool PayloadOn(const Bytes& now, const Bytes& under) const
    {
        const auto top = TopOf(now, under);
        return top && top->kind == BlockKind::File && top->fileName == "payload.bin" && top->content == m_content;
    }
    bool TextOn(const Bytes& now, const Bytes& under) const
    {
        const auto top = TopOf(now, under);
        return top && top->kind == BlockKind::Text && top->content == ToBytes(kText);
    }

    std::uint64_t RawSize() const
    {
        struct stat info {};
        EXPECT_EQ(::stat(m_carrier.c_str(), &info), 0);
        return static_cast<std::uint64_t>(info.st_size);
    }

    // Kills child after delay and reports whether it left a torn state behind.
    bool KillAfter(pid_t child, Clock::duration delay, const std::function<bool(const Bytes&)>& settled)
    {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return HasPendingNote(m_carrier) || !settled(ReadWhole(m_carrier));
    }

    // The carrier after a kill, read through the core (which repairs it):
    // in state a or b, with the earlier blocks listed beneath. True for a.
    bool CheckOneOf(const std::function<bool(const Bytes&)>& a, const std::function<bool(const Bytes&)>& b,
                    std::size_t blocksUnderneath, const std::string& what)
    {
        const auto listed = ListBlocks(m_carrier);
        EXPECT_TRUE(listed) << what;
        const Bytes now = ReadWhole(m_carrier);
        const bool isA = a(now);
        EXPECT_TRUE(isA || b(now)) << what << ": size " << now.size();
        EXPECT_FALSE(HasPendingNote(m_carrier)) << what;
        if (listed) {
            EXPECT_GE(listed->size(), blocksUnderneath) << what;
        }
        return isA;
    }

    // A hide of the payload in a child killed when it comes to read the file
    // to hide at offset: the torn tail and its note stay as the kill left them.
    ChildOutcome HideKilledAtSourceOffset(std::uint64_t offset)
    {
        static std::uint64_t killAt;
        killAt = offset;
        return RunInChild([&] { return HidePayload(); },
                          [] {
                              core::testing::TestHooks().beforeSourceRead = [](const std::string&, std::uint64_t at) {
                                  if (at >= killAt)
                                      ::raise(SIGKILL);
                                  return 0;
                              };
                          });
    }

    void CutNewest()
    {
        const auto newest = UnlockLastBlock(m_carrier, kPassword);
        ASSERT_TRUE(newest) << StatusName(newest.status());
        ASSERT_TRUE(CutLastBlock(m_carrier, *newest));
    }

    // The two earlier blocks, then the image, come back intact.
    void ExpectEarlierBlocksAndImageIntact()
    {
        const auto older2 = UnlockLastBlock(m_carrier, "older2");
        ASSERT_TRUE(older2) << StatusName(older2.status());
        EXPECT_EQ(older2->fileName, "small.bin");
        ASSERT_TRUE(CutLastBlock(m_carrier, *older2));
        const auto older1 = UnlockLastBlock(m_carrier, "older1");
        ASSERT_TRUE(older1);
        EXPECT_EQ(*ReadHiddenText(m_carrier, *older1), "the oldest block");
        ASSERT_TRUE(CutLastBlock(m_carrier, *older1));
        EXPECT_EQ(ReadWhole(m_carrier), JpegLikeImage());
    }

    Clock::duration Timed(const std::function<void()>& f)
    {
        const auto start = Clock::now();
        f();
        return Clock::now() - start;
    }
    // Uniform delays from 0 to fraction of took.
    std::uniform_int_distribution<long long> DelaysUpTo(Clock::duration took, double fraction)
    {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
        return std::uniform_int_distribution<long long>(0, static_cast<long long>(static_cast<double>(micros) * fraction));
    }

    std::size_t m_payloadSize = 0;
    int m_iterations = 0;
    std::string m_carrier;
    std::string m_payload;
    Bytes m_content;
    Bytes m_before;
    std::mt19937 m_random{20240611};
};

std::string KindName(const ::testing::TestParamInfo<BlockCipher>& info)
{
    return info.param == BlockCipher::Strong ? "Strong" : "Legacy";
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashSafety, ::testing::Values(BlockCipher::Legacy, BlockCipher::Strong), KindName);

TEST_P(CrashSafety, HideKilledAtRandomMoments)
{
    const auto isBefore = [&](const Bytes& now) { return now == m_before; };
    const auto isAfter = [&](const Bytes& now) { return PayloadOn(now, m_before); };
    const auto took = Timed([&] { ASSERT_TRUE(HidePayload()); });
    ASSERT_TRUE(isAfter(ReadWhole(m_carrier)));
    CutNewest();
    auto delay = DelaysUpTo(took, 1.1);
    int torn = 0, after = 0;
    for (int i = 0; i < m_iterations; ++i) {
        const pid_t child = StartInChild([&] { return HidePayload(); });
        torn += KillAfter(child, std::chrono::microseconds(delay(m_random)),
                          [&](const Bytes& now) { return isBefore(now) || isAfter(now); });
        if (!CheckOneOf(isBefore, isAfter, 2, "hide, kill " + std::to_string(i))) {
            ++after;
            CutNewest();
        }
        ASSERT_EQ(ReadWhole(m_carrier), m_before);
    }
    std::printf("%d kills during a hide: %d left a torn tail (repaired), %d completed\n", m_iterations, torn, after);
    ExpectEarlierBlocksAndImageIntact();
}

TEST_P(CrashSafety, RemoveKilledAtRandomMoments)
{
    const auto isBefore = [&](const Bytes& now) { return now == m_before; };
    const auto isAfter = [&](const Bytes& now) { return PayloadOn(now, m_before); };
    ASSERT_TRUE(HidePayload());
    const auto took = Timed([&] { CutNewest(); });
    auto delay = DelaysUpTo(took, 1.5);
    int removed = 0;
    for (int i = 0; i < m_iterations; ++i) {
        if (ReadWhole(m_carrier).size() == m_before.size()) {
            ASSERT_TRUE(HidePayload());
        }
        const auto block = UnlockLastBlock(m_carrier, kPassword);
        ASSERT_TRUE(block);
        const pid_t child = StartInChild([&] { return CutLastBlock(m_carrier, *block); });
        KillAfter(child, std::chrono::microseconds(delay(m_random)), [](const Bytes&) { return true; });
        removed += CheckOneOf(isBefore, isAfter, 2, "remove, kill " + std::to_string(i));
    }
    std::printf("%d kills during a remove: %d had removed the block\n", m_iterations, removed);
    if (ReadWhole(m_carrier).size() != m_before.size())
        CutNewest();
    ExpectEarlierBlocksAndImageIntact();
}

TEST_P(CrashSafety, ReplaceKilledAtRandomMoments)
{
    // A large file replaced by a text and a text by the large file: both
    // directions of the move, kills anywhere in them.
    const auto isSmall = [&](const Bytes& now) { return TextOn(now, m_before); };
    const auto isLarge = [&](const Bytes& now) { return PayloadOn(now, m_before); };
    ASSERT_TRUE(HideText(m_carrier, kPassword, kText, Cipher()));
    const auto took = Timed([&] {
        ASSERT_TRUE(ReplaceLastBlock(m_carrier, *UnlockLastBlock(m_carrier, kPassword), PayloadBlock()));
    });
    ASSERT_TRUE(isLarge(ReadWhole(m_carrier)));
    auto delay = DelaysUpTo(took, 1.1);
    int torn = 0;
    for (int i = 0; i < m_iterations / 2; ++i) {
        const bool growing = isSmall(ReadWhole(m_carrier));
        const auto block = UnlockLastBlock(m_carrier, kPassword);
        ASSERT_TRUE(block);
        const pid_t child =
            StartInChild([&] { return ReplaceLastBlock(m_carrier, *block, growing ? PayloadBlock() : TextBlock()); });
        torn += KillAfter(child, std::chrono::microseconds(delay(m_random)),
                          [&](const Bytes& now) { return isSmall(now) || isLarge(now); });
        CheckOneOf(isSmall, isLarge, 2, "replace, kill " + std::to_string(i));
    }
    std::printf("%d kills during a replace: %d left an unfinished state (completed or cut back)\n", m_iterations / 2,
                torn);
    CutNewest();
    ExpectEarlierBlocksAndImageIntact();
}

// Kills at chosen points, so every recovery path runs on every test run.
TEST_P(CrashSafety, KilledAtEachStep)
{
    ASSERT_TRUE(HideText(m_carrier, kPassword, kText, Cipher()));
    const Bytes withText = ReadWhole(m_carrier);
    const auto isWithText = [&](const Bytes& now) { return now == withText; };
    const auto isReplaced = [&](const Bytes& now) { return PayloadOn(now, m_before); };
    // Killed once the block was flushed but before its note went: the
    // append is complete, so the block stays and only the note is dropped.
    const auto isAppended = [&](const Bytes& now) { return PayloadOn(now, withText); };

    const std::uint64_t half = m_payloadSize / 2;
    const int thirdOfTheMove = static_cast<int>(m_payloadSize >> 20) / 3 + 1;
    static const char* killAt;
    static std::uint64_t killAtSourceOffset;
    static int killAtMoveChunk;
    enum class After { WithText, Replaced, Appended };
    struct Case {
        const char* what;
        const char* step;
        std::uint64_t sourceOffset;
        int moveChunk;
        bool replace;
        After expected;
    } cases[] = {
        {"hide: note written, nothing else", "recorded", 0, 0, false, After::WithText},
        {"hide: half the payload written", nullptr, half, 0, false, After::WithText},
        {"hide: block flushed, note not yet removed", "written", 0, 0, false, After::Appended},
        {"replace: copy half written", nullptr, half, 0, true, After::WithText},
        {"replace: copy flushed, note not yet switched", "written", 0, 0, true, After::WithText},
        {"replace: copy complete, move not begun", "moving", 0, 0, true, After::Replaced},
        {"replace: move a third done", nullptr, 0, thirdOfTheMove, true, After::Replaced},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadWhole(m_carrier), withText) << c.what;
        killAt = c.step;
        killAtSourceOffset = c.sourceOffset;
        killAtMoveChunk = c.moveChunk;
        const auto block = UnlockLastBlock(m_carrier, kPassword);
        ASSERT_TRUE(block);
        const auto outcome = RunInChild(
            [&] { return c.replace ? ReplaceLastBlock(m_carrier, *block, PayloadBlock()) : HidePayload(); },
            [] {
                auto& hooks = core::testing::TestHooks();
                hooks.atStep = [](const char* step, const std::string&) {
                    if (killAt && std::string_view(step) == killAt)
                        ::raise(SIGKILL);
                };
                // For a strong block this runs on the thread that reads ahead.
                hooks.beforeSourceRead = [](const std::string&, std::uint64_t offset) {
                    if (killAtSourceOffset != 0 && offset >= killAtSourceOffset)
                        ::raise(SIGKILL);
                    return 0;
                };
                hooks.failReplaceMove = [] {
                    static int chunks = 0;
                    if (killAtMoveChunk != 0 && ++chunks == killAtMoveChunk)
                        ::raise(SIGKILL);
                    return 0;
                };
            });
        EXPECT_FALSE(outcome.exited) << c.what;
        EXPECT_TRUE(HasPendingNote(m_carrier)) << c.what;
        // A reader sees and repairs it; every earlier block is still listed.
        const auto listed = ListBlocks(m_carrier);
        ASSERT_TRUE(listed) << c.what;
        EXPECT_EQ(listed->size(), c.expected == After::Appended ? 4u : 3u) << c.what;
        const Bytes now = ReadWhole(m_carrier);
        const bool expected = c.expected == After::WithText   ? isWithText(now)
                              : c.expected == After::Replaced ? isReplaced(now)
                                                              : isAppended(now);
        EXPECT_TRUE(expected) << c.what << ": size " << now.size();
        EXPECT_FALSE(HasPendingNote(m_carrier)) << c.what;
        if (c.expected == After::Appended)
            CutNewest();
        if (c.expected == After::Replaced) {
            const auto now = UnlockLastBlock(m_carrier, kPassword);
            ASSERT_TRUE(now);
            ASSERT_TRUE(ReplaceLastBlock(m_carrier, *now, TextBlock()));
            ASSERT_TRUE(isWithText(ReadWhole(m_carrier)) || TextOn(ReadWhole(m_carrier), m_before)) << c.what;
            WriteAll(m_carrier, withText); // a new strong block has new random bytes
        }
    }
    // A torn hide left as it was (nobody repaired it yet) does not hide the
    // blocks before it from a remove either.
    EXPECT_FALSE(HideKilledAtSourceOffset(1u << 20).exited);
    EXPECT_GT(RawSize(), withText.size());
    const auto text = UnlockLastBlock(m_carrier, kPassword);
    ASSERT_TRUE(text);
    EXPECT_EQ(*ReadHiddenText(m_carrier, *text), kText);
    ASSERT_TRUE(CutLastBlock(m_carrier, *text));
    ExpectEarlierBlocksAndImageIntact();
}

// A torn append copied with its note (cp -a keeps extended attributes): the
// copy is another file, so the note on it is not ours and the copy keeps
// every byte; the original is still repaired.
TEST_P(CrashSafety, TornAppendCopiedWithItsNoteIsRepairedOnlyWhereItHappened)
{
    ASSERT_FALSE(HideKilledAtSourceOffset(2u << 20).exited);
    const Bytes torn = ReadWhole(m_carrier);
    ASSERT_GT(torn.size(), m_before.size());
    const std::string copy = PathOf("copy.jpg");
    ASSERT_EQ(std::system(("cp -a '" + m_carrier + "' '" + copy + "'").c_str()), 0);
    ASSERT_TRUE(HasPendingNote(copy));

    EXPECT_TRUE(ListBlocks(copy));
    EXPECT_TRUE(ProbeCarrier(copy));
    EXPECT_EQ(UnlockLastBlock(copy, kPassword).status(), Status::NoHiddenData);
    EXPECT_EQ(ReadWhole(copy), torn);
    EXPECT_TRUE(HasPendingNote(copy));

    EXPECT_EQ(ListBlocks(m_carrier)->size(), 2u);
    EXPECT_EQ(ReadWhole(m_carrier), m_before);
    EXPECT_FALSE(HasPendingNote(m_carrier));
}

// An extraction killed at any moment leaves no file at all, or the whole file
// under its own name: never a part of it, under any name.
TEST_P(CrashSafety, ExtractionKilledAtRandomMomentsLeavesNothingOrTheWholeFile)
{
    ASSERT_TRUE(HidePayload());
    const auto block = UnlockLastBlock(m_carrier, kPassword);
    ASSERT_TRUE(block);
    const std::string out = PathOf("out");
    std::filesystem::create_directory(out);
    const auto took = Timed([&] { ASSERT_TRUE(ExtractHiddenFile(m_carrier, *block, out, false)); });
    std::filesystem::remove(out + "/payload.bin");
    auto delay = DelaysUpTo(took, 1.2);
    int whole = 0;
    for (int i = 0; i < m_iterations; ++i) {
        const pid_t child = StartInChild([&] { return ExtractHiddenFile(m_carrier, *block, out, false).error(); });
        std::this_thread::sleep_for(std::chrono::microseconds(delay(m_random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const auto left = ListFolder(out);
        ASSERT_LE(left.size(), 1u) << i;
        if (!left.empty()) {
            ASSERT_EQ(left[0], "payload.bin") << i;
            ASSERT_EQ(ReadWhole(out + "/payload.bin"), m_content) << i;
            std::filesystem::remove(out + "/payload.bin");
            ++whole;
        }
    }
    std::printf("%d kills during an extraction: %d came after the file was complete\n", m_iterations, whole);
}

} // namespace
} // namespace tavrisk::core::test
