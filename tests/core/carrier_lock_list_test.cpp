// Another program's lock is waited for a bounded time, with word of the wait,
// then refused with nothing changed; and stacked blocks are walked one by one
// in bounded memory, however many there are.

#include "carrier_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavrisk::core::test {
namespace {

using namespace std::chrono_literals;

// A lock on the carrier through a descriptor of its own, as another program holds it.
class OtherHolder {
public:
    // The lock is taken on a descriptor opened here, so the code under test's own flock on its own
    // descriptor conflicts with it just as it would with another process. If open fails, m_fd is
    // -1 and the failing flock is reported.
    OtherHolder(const std::string& path, int operation) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(m_fd, operation), 0);
    }
    ~OtherHolder() { LetGo(); }
    // Copying is deleted so two objects never close the same descriptor.
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    // Closing the descriptor releases the flock. Setting -1 makes a later call, such as the one
    // from the destructor after an explicit LetGo, do nothing.
    void LetGo()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

class LockWaitTest : public CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        m_carrier = MakeCarrier();
        // One hidden file under "abcd" gives the read operations something to find and gives cut
        // and replace a block to act on. m_before keeps the bytes that every refused operation
        // must leave untouched.
        ASSERT_TRUE(HideFile(m_carrier, "abcd", MakeFile("kept.bin", PatternBytes(5000))));
        auto block = UnlockLastBlock(m_carrier, "abcd");
        ASSERT_TRUE(block);
        m_block = *block;
        m_before = ReadAll(m_carrier);
        m_out = PathOf("out");
        // Extraction writes into this folder, and the tests check that it stays empty after
        // refusals.
        std::filesystem::create_directory(m_out);
    }

    // Every operation, each returning its status.
    std::vector<std::pair<std::string, std::function<Error(const LockWait&)>>> Operations()
    {
        const std::string file = PathOf("kept.bin");
        return {
            {"probe", [this](const LockWait& w) { return ProbeCarrier(m_carrier, w).error(); }},
            {"list", [this](const LockWait& w) { return ListBlocks(m_carrier, w).error(); }},
            {"unlock", [this](const LockWait& w) { return UnlockLastBlock(m_carrier, "abcd", w).error(); }},
            {"extract",
             [this](const LockWait& w) { return ExtractHiddenFile(m_carrier, m_block, m_out, true, w).error(); }},
            {"hide text",
             [this](const LockWait& w) { return HideText(m_carrier, "abcd", "t", BlockCipher::Legacy, w); }},
            {"hide file",
             [this, file](const LockWait& w) { return HideFile(m_carrier, "abcd", file, BlockCipher::Legacy, w); }},
            {"cut", [this](const LockWait& w) { return CutLastBlock(m_carrier, m_block, w); }},
            {"replace",
             [this](const LockWait& w) {
                 return ReplaceLastBlock(m_carrier, m_block, NewBlock{BlockKind::Text, "abcd", "t", {}}, w);
             }},
        };
    }
    // These four are the operations expected to succeed while another holder keeps only a shared
    // lock.
    static bool Reads(const std::string& name)
    {
        return name == "probe" || name == "list" || name == "unlock" || name == "extract";
    }

    std::string m_carrier;
    std::string m_out;
    UnlockedBlock m_block;
    Bytes m_before;
};

TEST_F(LockWaitTest, HeldLockIsWaitedForThenBusyWithNothingChanged)
{
    // The exclusive lock is held through the whole loop, so every operation meets it.
    const OtherHolder holder(m_carrier, LOCK_EX);
    for (const auto& [name, operation] : Operations()) {
        std::vector<std::string> told;
        // With a 50 ms wait, the callback must be told exactly once, with the carrier path, before
        // the operation gives up as Busy with EWOULDBLOCK.
        const Error error = operation(LockWait{50ms, [&](const std::string& path) { told.push_back(path); }});
        EXPECT_EQ(error.status, Status::Busy) << name;
        EXPECT_EQ(error.osError, EWOULDBLOCK) << name;
        EXPECT_EQ(error.path, m_carrier) << name;
        EXPECT_EQ(told, std::vector<std::string>{m_carrier}) << name;
        // No wait allowed: refused at once, and nobody is told of a wait.
        told.clear();
        EXPECT_EQ(operation(LockWait{0ms, [&](const std::string& path) { told.push_back(path); }}).status,
                  Status::Busy)
            << name;
        EXPECT_TRUE(told.empty()) << name;
        EXPECT_EQ(ReadAll(m_carrier), m_before) << name;
        EXPECT_TRUE(ListFolder(m_out).empty()) << name;
    }
}

TEST_F(LockWaitTest, ReadersShareTheLockWritersWaitForIt)
{
    const OtherHolder reader(m_carrier, LOCK_SH);
    for (const auto& [name, operation] : Operations()) {
        // The empty callback checks that a wait runs without anyone to tell. Readers succeed and
        // writers time out as Busy.
        const Error error = operation(LockWait{20ms, {}});
        if (Reads(name))
            EXPECT_TRUE(error) << name << ": " << StatusName(error.status);
        else
            EXPECT_EQ(error.status, Status::Busy) << name;
    }
    EXPECT_EQ(ReadAll(m_carrier), m_before);
}

TEST_F(LockWaitTest, LockLetGoDuringTheWaitLetsTheOperationRun)
{
    for (const auto& [name, operation] : Operations()) {
        // Cut and replace run after the loop, because either one would change m_block for the
        // operations that follow.
        if (name == "replace" || name == "cut")
            continue; // they change the block the others go by
        OtherHolder holder(m_carrier, LOCK_EX);
        int told = 0;
        // The callback drops the lock from inside the wait. The operation must then try the lock
        // again and succeed after exactly one notice.
        const Error error = operation(LockWait{60s, [&](const std::string&) {
                                                   ++told;
                                                   holder.LetGo();
                                               }});
        EXPECT_TRUE(error) << name << ": " << StatusName(error.status);
        EXPECT_EQ(told, 1) << name;
        if (name.starts_with("hide")) {
            // A hide adds a newer block. Cutting it restores the carrier, so m_block is the last
            // block again for the next operation.
            ASSERT_TRUE(CutLastBlock(m_carrier, *UnlockLastBlock(m_carrier, "abcd")));
        }
    }
    OtherHolder holder(m_carrier, LOCK_EX);
    // Cutting the only block must leave exactly the bare image.
    const Error cut = CutLastBlock(m_carrier, m_block, LockWait{60s, [&](const std::string&) { holder.LetGo(); }});
    EXPECT_TRUE(cut) << StatusName(cut.status);
    EXPECT_EQ(ReadAll(m_carrier), JpegLikeImage());
}

class BlockWalk : public CarrierTest {};

// Tiny blocks by the thousand around one longer than the reading window: each
// is found, newest first, contiguous, exactly where it was written.
TEST_F(BlockWalk, VisitsEveryBlockInOrderAndStopsWhenAsked)
{
    const std::string carrier = MakeCarrier();
    Bytes bytes = JpegLikeImage();
    std::vector<BlockSummary> written;
    const auto add = [&](const Bytes& block, std::uint8_t type) {
        // The offset is recorded before the bytes are appended, so it is where the block starts.
        // The first tiny block starts at 316.
        written.push_back({bytes.size(), block.size(), type, false});
        bytes.insert(bytes.end(), block.begin(), block.end());
    };
    const Bytes tiny = BuildTextBlock("p", "");
    for (int i = 0; i < 3000; ++i)
        add(tiny, kTextBlockType);
    add(BuildFileBlock("pw", "big.bin", PatternBytes(200 * 1024)), kFileBlockType);
    for (int i = 0; i < 700; ++i)
        add(tiny, kTextBlockType);
    WriteAll(carrier, bytes);

    std::vector<BlockSummary> visited;
    ASSERT_TRUE(VisitBlocks(carrier, [&](const BlockSummary& block) {
        visited.push_back(block);
        return true;
    }));
    ASSERT_EQ(visited.size(), written.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        // The walk goes newest first, so visited[0] must match the last tiny block written.
        const BlockSummary& expected = written[written.size() - 1 - i];
        ASSERT_EQ(visited[i].offset, expected.offset) << i;
        ASSERT_EQ(visited[i].length, expected.length) << i;
        ASSERT_EQ(visited[i].typeByte, expected.typeByte) << i;
    }
    EXPECT_EQ(*OldestBlockStart(carrier), JpegLikeImage().size());
    EXPECT_EQ(ListBlocks(carrier)->size(), written.size());

    int calls = 0;
    // The callback returns true on calls 1 and 2 and false on call 3 (3 < 3 fails), so the walk
    // stops and still reports success.
    ASSERT_TRUE(VisitBlocks(carrier, [&](const BlockSummary&) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

TEST_F(BlockWalk, OldestBlockStartIsWhereThePictureEnds)
{
    const std::string carrier = MakeCarrier();
    // A bare image holds no block: the result succeeds but holds nullopt.
    EXPECT_EQ(OldestBlockStart(carrier).value(), std::nullopt);
    ASSERT_TRUE(HideText(carrier, "older1", "first"));
    ASSERT_TRUE(HideFile(carrier, "newer1", MakeFile("f.bin", PatternBytes(3000))));
    EXPECT_EQ(OldestBlockStart(carrier).value(), JpegLikeImage().size());
    // A missing file fails with OpenFailed rather than returning an empty result.
    EXPECT_EQ(OldestBlockStart(PathOf("missing.jpg")).status(), Status::OpenFailed);
}

} // namespace
} // namespace tavrisk::core::test
