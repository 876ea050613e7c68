// Two processes hiding into one carrier at once, hundreds of times each, as
// legacy and as strong blocks: every block arrives whole, in each writer's
// own order, and is listed.

#include "reliability_support.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrisk::core::test {
namespace {



// Writer B's i-th file: every tenth crosses the writer's 1 MiB buffer.
Bytes ContentOfB(int i)
{
    const std::size_t size = i % 10 == 0 ? (std::size_t{1} << 20) + 5000 + static_cast<std::size_t>(i)
                                         : 1000 + static_cast<std::size_t>(i) * 7;
    return PatternBytes(size, static_cast<std::uint8_t>(i));
}

class Concurrency : public CarrierTest {
protected:
    void TearDown() override
    {
        core::testing::SetStrongWriteCost(std::nullopt);
        CarrierTest::TearDown();
    }

    // Writer A hides texts "A0", "A1", ..., writer B files of changing size
    // named bN.bin (N = i mod 4), each in a process of its own, so an
    // interleaved byte would break a block. Both must finish.
    void RunTwoWriters(const std::string& carrier, int blocksEach, BlockCipher cipher, const char* passwordA,
                       const char* passwordB, const std::string& filePrefix)
    {
        const pid_t a = StartInChild([&] {
            for (int i = 0; i < blocksEach; ++i) {
                if (Error error = HideText(carrier, passwordA, "A" + std::to_string(i), cipher); !error)
                    return error;
            }
            return Success();
        });
        const pid_t b = StartInChild([&] {
            for (int i = 0; i < blocksEach; ++i) {
                const std::string file = PathOf(filePrefix + std::to_string(i % 4) + ".bin");
                WriteAll(file, ContentOfB(i));
                if (Error error = HideFile(carrier, passwordB, file, cipher); !error)
                    return error;
            }
            return Success();
        });
        ASSERT_TRUE(WaitForChild(a));
        ASSERT_TRUE(WaitForChild(b));
    }
};

TEST_F(Concurrency, TwoWritersHundredsOfBlocksEach)
{
    const int blocksEach = FromEnvironment("TAVRISK_CONCURRENT_BLOCKS", kSanitizedBuild ? 100 : 300);
    const std::string carrier = MakeCarrier();
    RunTwoWriters(carrier, blocksEach, BlockCipher::Legacy, "writerA", "writerB", "b");

    const auto listed = ListBlocks(carrier);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), static_cast<std::size_t>(2 * blocksEach));
    EXPECT_EQ(listed->back().offset, JpegLikeImage().size());
    // Every block unpacks under its writer's password and holds what that
    // writer hid next; blocks are listed newest first.
    const Bytes bytes = ReadWhole(carrier);
    std::map<char, int> next = {{'A', blocksEach - 1}, {'B', blocksEach - 1}};
    for (const auto& summary : *listed) {
        const auto block = std::span(bytes).subspan(static_cast<std::size_t>(summary.offset),
                                                    static_cast<std::size_t>(summary.length));
        if (summary.typeByte == kTextBlockType) {
            ASSERT_TRUE(CheckPassword(block, "writerA")) << summary.offset;
            const auto unpacked = UnpackBlock(block, "writerA");
            ASSERT_TRUE(unpacked);
            EXPECT_EQ(unpacked->text, "A" + std::to_string(next['A']--));
        } else {
            ASSERT_TRUE(CheckPassword(block, "writerB")) << summary.offset;
            const int i = next['B']--;
            const auto unpacked = UnpackBlock(block, "writerB");
            ASSERT_TRUE(unpacked);
            EXPECT_EQ(unpacked->fileName, "b" + std::to_string(i % 4) + ".bin");
            Bytes content(block.begin() + 2, block.end() - static_cast<std::ptrdiff_t>(kTrailerSize));
            ScrambleWithPassword(content, "writerB");
            content.erase(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(unpacked->contentOffset - 2));
            EXPECT_EQ(content, ContentOfB(i))
                << "block " << i << " of writer B";
        }
    }
    EXPECT_EQ(next['A'], -1);
    EXPECT_EQ(next['B'], -1);
    EXPECT_FALSE(HasPendingNote(carrier));
}

// The same with strong blocks: writer A hides strong texts, writer B strong
// files (every tenth across a chunk boundary); each block decrypts under its
// writer's password to what that writer hid next.
TEST_F(Concurrency, TwoStrongWritersInterleaved)
{
    const int blocksEach = FromEnvironment("TAVRISK_CONCURRENT_BLOCKS", kSanitizedBuild ? 100 : 300) / 3;
    core::testing::SetStrongWriteCost(StrongCost{1, 8}); // the children inherit it
    const std::string carrier = MakeCarrier();
    RunTwoWriters(carrier, blocksEach, BlockCipher::Strong, "writerA-strong", "writerB-strong", "s");

    const auto listed = ListBlocks(carrier);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), static_cast<std::size_t>(2 * blocksEach));
    const Bytes bytes = ReadWhole(carrier);
    std::map<char, int> next = {{'A', blocksEach - 1}, {'B', blocksEach - 1}};
    for (const auto& summary : *listed) {
        ASSERT_TRUE(summary.strong) << summary.offset;
        const auto block = std::span(bytes).subspan(static_cast<std::size_t>(summary.offset),
                                                    static_cast<std::size_t>(summary.length));
        const auto header = ParseStrongHeader(block);
        ASSERT_TRUE(header);
        // Each block is tried under both passwords: exactly one opens it.
        std::optional<UnpackedStrongBlock> unpacked;
        char writer = 0;
        for (const auto& [name, password] : {std::pair{'A', "writerA-strong"}, std::pair{'B', "writerB-strong"}}) {
            StrongKey key;
            ASSERT_TRUE(DeriveStrongKey(password, *header, &key));
            if (auto opened = UnpackStrongBlock(block, key)) {
                ASSERT_FALSE(unpacked) << "opens under both passwords";
                unpacked = std::move(opened);
                writer = name;
            }
        }
        ASSERT_TRUE(unpacked) << summary.offset;
        const int i = next[writer]--;
        if (writer == 'A') {
            EXPECT_EQ(unpacked->kind, BlockKind::Text);
            EXPECT_EQ(unpacked->content, ToBytes("A" + std::to_string(i)));
        } else {
            EXPECT_EQ(unpacked->fileName, "s" + std::to_string(i % 4) + ".bin");
            EXPECT_EQ(unpacked->content, ContentOfB(i)) << "block " << i << " of writer B";
        }
    }
    EXPECT_EQ(next['A'], -1);
    EXPECT_EQ(next['B'], -1);
    EXPECT_FALSE(HasPendingNote(carrier));
}

} // namespace
} // namespace tavrisk::core::test
