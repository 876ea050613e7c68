// Processes killed (SIGKILL) while they hide, remove or replace a large
// payload: afterwards the carrier is as before or as after, its image bytes
// and every earlier block intact, and the blocks before a torn one are still
// listed and removable. Killed both at random moments and at chosen steps.

#include "reliability_support.h"

#include "core/carrier_test_hooks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <thread>

namespace tavrisk::core::test {
namespace {

using Clock = std::chrono::steady_clock;

class CrashSafety : public CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        if (!KeepsPendingNotes(m_dir.string()))
            GTEST_SKIP() << "no extended attributes here: operations run unrecorded";
        m_payloadSize = static_cast<std::size_t>(FromEnvironment("TAVRISK_CRASH_PAYLOAD_MIB", kSanitizedBuild ? 8 : 32)) << 20;
        m_iterations = FromEnvironment("TAVRISK_CRASH_ITERATIONS", kSanitizedBuild ? 12 : 40);
        m_carrier = MakeCarrier();
        ASSERT_TRUE(HideText(m_carrier, "older1", "the oldest block"));
        ASSERT_TRUE(HideFile(m_carrier, "older2", MakeFile("small.bin", PatternBytes(5000, 3))));
        m_before = ReadWhole(m_carrier);
        m_content = PatternBytes(m_payloadSize, 9);
        m_payload = MakeFile("payload.bin", m_content);
        m_after = m_before;
        const Bytes block = BuildFileBlock("pw1234", "payload.bin", m_content);
        m_after.insert(m_after.end(), block.begin(), block.end());
    }

    std::uint64_t RawSize() const
    {
        struct stat info {};
        EXPECT_EQ(::stat(m_carrier.c_str(), &info), 0);
        return static_cast<std::uint64_t>(info.st_size);
    }

    // Kills child after delay and reports whether it left a torn state behind.
    bool KillAfter(pid_t child, Clock::duration delay, const Bytes& a, const Bytes& b)
    {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::uint64_t raw = RawSize();
        return HasPendingNote(m_carrier) || (raw != a.size() && raw != b.size());
    }

    // The carrier after a kill, read through the core (which repairs it):
    // one of the two states, with the earlier blocks listed beneath.
    bool CheckOneOf(const Bytes& a, const Bytes& b, std::size_t blocksUnderneath, const std::string& what)
    {
        const auto listed = ListBlocks(m_carrier);
        EXPECT_TRUE(listed) << what;
        const Bytes now = ReadWhole(m_carrier);
        const bool isA = now == a;
        EXPECT_TRUE(isA || now == b) << what << ": size " << now.size();
        EXPECT_FALSE(HasPendingNote(m_carrier)) << what;
        if (listed) {
            EXPECT_GE(listed->size(), blocksUnderneath) << what;
        }
        return isA;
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

    std::size_t m_payloadSize = 0;
    int m_iterations = 0;
    std::string m_carrier;
    std::string m_payload;
    Bytes m_content;
    Bytes m_before;
    Bytes m_after;
    std::mt19937 m_random{20240611};
};

TEST_F(CrashSafety, HideKilledAtRandomMoments)
{
    const auto took = Timed([&] { ASSERT_TRUE(HideFile(m_carrier, "pw1234", m_payload)); });
    ASSERT_EQ(ReadWhole(m_carrier), m_after);
    ASSERT_TRUE(CutLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "pw1234")));
    std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 11 / 10);
    int torn = 0, after = 0;
    for (int i = 0; i < m_iterations; ++i) {
        const pid_t child = StartInChild([&] { return HideFile(m_carrier, "pw1234", m_payload); });
        torn += KillAfter(child, std::chrono::microseconds(delay(m_random)), m_before, m_after);
        if (!CheckOneOf(m_before, m_after, 2, "hide, kill " + std::to_string(i))) {
            ++after;
            ASSERT_TRUE(CutLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "pw1234")));
        }
        ASSERT_EQ(ReadWhole(m_carrier), m_before);
    }
    RecordProperty("torn", torn);
    RecordProperty("completed", after);
    std::printf("%d kills during a hide: %d left a torn tail (repaired), %d completed\n", m_iterations, torn, after);
    ExpectEarlierBlocksAndImageIntact();
}

TEST_F(CrashSafety, RemoveKilledAtRandomMoments)
{
    ASSERT_TRUE(HideFile(m_carrier, "pw1234", m_payload));
    const auto took = Timed([&] { ASSERT_TRUE(CutLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "pw1234"))); });
    std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 3 / 2);
    int removed = 0;
    for (int i = 0; i < m_iterations; ++i) {
        if (ReadWhole(m_carrier).size() == m_before.size()) {
            ASSERT_TRUE(HideFile(m_carrier, "pw1234", m_payload));
        }
        const auto block = UnlockLastBlock(m_carrier, "pw1234");
        ASSERT_TRUE(block);
        const pid_t child = StartInChild([&] { return CutLastBlock(m_carrier, *block); });
        KillAfter(child, std::chrono::microseconds(delay(m_random)), m_before, m_after);
        removed += CheckOneOf(m_before, m_after, 2, "remove, kill " + std::to_string(i));
    }
    std::printf("%d kills during a remove: %d had removed the block\n", m_iterations, removed);
    if (ReadWhole(m_carrier).size() != m_before.size()) {
        ASSERT_TRUE(CutLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "pw1234")));
    }
    ExpectEarlierBlocksAndImageIntact();
}

TEST_F(CrashSafety, ReplaceKilledAtRandomMoments)
{
    // A large file replaced by a text and a text by the large file: both
    // directions of the move, kills anywhere in them.
    ASSERT_TRUE(HideText(m_carrier, "pw1234", "short old text"));
    const Bytes small = ReadWhole(m_carrier);
    const Bytes textBlock = BuildTextBlock("pw1234", "short old text");
    Bytes large(small.begin(), small.end() - static_cast<std::ptrdiff_t>(textBlock.size()));
    large.insert(large.end(), m_after.begin() + static_cast<std::ptrdiff_t>(m_before.size()), m_after.end());
    const NewBlock toLarge{BlockKind::File, "pw1234", {}, m_payload};
    const NewBlock toSmall{BlockKind::Text, "pw1234", "short old text", {}};
    const auto took = Timed([&] { ASSERT_TRUE(ReplaceLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "pw1234"), toLarge)); });
    ASSERT_EQ(ReadWhole(m_carrier), large);
    std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 11 / 10);
    int torn = 0;
    for (int i = 0; i < m_iterations / 2; ++i) {
        const bool growing = ReadWhole(m_carrier).size() == small.size();
        const auto block = UnlockLastBlock(m_carrier, "pw1234");
        ASSERT_TRUE(block);
        const pid_t child = StartInChild([&] { return ReplaceLastBlock(m_carrier, *block, growing ? toLarge : toSmall); });
        torn += KillAfter(child, std::chrono::microseconds(delay(m_random)), small, large);
        CheckOneOf(small, large, 2, "replace, kill " + std::to_string(i));
    }
    std::printf("%d kills during a replace: %d left an unfinished state (completed or cut back)\n", m_iterations / 2, torn);
    ASSERT_TRUE(CutLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "pw1234")));
    ExpectEarlierBlocksAndImageIntact();
}

// Kills at chosen points, so every recovery path runs on every test run.
TEST_F(CrashSafety, KilledAtEachStep)
{
    ASSERT_TRUE(HideText(m_carrier, "pw1234", "short old text"));
    const Bytes withText = ReadWhole(m_carrier);
    const Bytes textBlock = BuildTextBlock("pw1234", "short old text");
    Bytes replaced(withText.begin(), withText.end() - static_cast<std::ptrdiff_t>(textBlock.size()));
    replaced.insert(replaced.end(), m_after.begin() + static_cast<std::ptrdiff_t>(m_before.size()), m_after.end());

    // Killed once the block was flushed but before its note went: the
    // append is complete, so the block stays and only the note is dropped.
    Bytes appended = withText;
    appended.insert(appended.end(), m_after.begin() + static_cast<std::ptrdiff_t>(m_before.size()), m_after.end());

    const std::uint64_t half = m_payloadSize / 2;
    const int thirdOfTheMove = static_cast<int>(m_payloadSize >> 20) / 3 + 1;
    static const char* killAt;
    static std::uint64_t killAtSourceOffset;
    static int killAtMoveChunk;
    struct Case {
        const char* what;
        const char* step;
        std::uint64_t sourceOffset;
        int moveChunk;
        bool replace;
        const Bytes* expected;
    } cases[] = {
        {"hide: note written, nothing else", "recorded", 0, 0, false, &withText},
        {"hide: half the payload written", nullptr, half, 0, false, &withText},
        {"hide: block flushed, note not yet removed", "written", 0, 0, false, &appended},
        {"replace: copy half written", nullptr, half, 0, true, &withText},
        {"replace: copy complete, move not begun", "moving", 0, 0, true, &replaced},
        {"replace: move a third done", nullptr, 0, thirdOfTheMove, true, &replaced},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ReadWhole(m_carrier), withText);
        killAt = c.step;
        killAtSourceOffset = c.sourceOffset;
        killAtMoveChunk = c.moveChunk;
        const auto block = UnlockLastBlock(m_carrier, "pw1234");
        ASSERT_TRUE(block);
        const auto outcome = RunInChild(
            [&] {
                return c.replace ? ReplaceLastBlock(m_carrier, *block, NewBlock{BlockKind::File, "pw1234", {}, m_payload})
                                 : HideFile(m_carrier, "pw1234", m_payload);
            },
            [] {
                auto& hooks = core::testing::TestHooks();
                hooks.atStep = [](const char* step, const std::string&) {
                    if (killAt && std::string_view(step) == killAt)
                        ::raise(SIGKILL);
                };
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
        EXPECT_EQ(listed->size(), c.expected == &appended ? 4u : 3u) << c.what;
        EXPECT_EQ(ReadWhole(m_carrier), *c.expected) << c.what;
        EXPECT_FALSE(HasPendingNote(m_carrier)) << c.what;
        if (c.expected == &appended) {
            ASSERT_TRUE(CutLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "pw1234")));
        }
        if (c.expected == &replaced) {
            const auto now = UnlockLastBlock(m_carrier, "pw1234");
            ASSERT_TRUE(now);
            ASSERT_TRUE(ReplaceLastBlock(m_carrier, *now, NewBlock{BlockKind::Text, "pw1234", "short old text", {}}));
        }
    }
    // A torn hide left as it was (nobody repaired it yet) does not hide the
    // blocks before it from a remove either.
    const auto outcome = RunInChild([&] { return HideFile(m_carrier, "pw1234", m_payload); },
                                    [] {
                                        core::testing::TestHooks().beforeSourceRead = [](const std::string&, std::uint64_t offset) {
                                            if (offset >= (1u << 20))
                                                ::raise(SIGKILL);
                                            return 0;
                                        };
                                    });
    EXPECT_FALSE(outcome.exited);
    EXPECT_GT(RawSize(), withText.size());
    const auto text = UnlockLastBlock(m_carrier, "pw1234");
    ASSERT_TRUE(text);
    EXPECT_EQ(*ReadHiddenText(m_carrier, *text), "short old text");
    ASSERT_TRUE(CutLastBlock(m_carrier, *text));
    ExpectEarlierBlocksAndImageIntact();
}

} // namespace
} // namespace tavrisk::core::test
