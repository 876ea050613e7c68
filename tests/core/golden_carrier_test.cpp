// The stored carriers of golden/ (see its README) open through the core as
// they did when they were written: every block, in order, under its password,
// with its content; legacy blocks are also written again byte for byte.

#include "carrier_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tavrisk::core::test {
namespace {

// The expectation for one block. fileName stays empty for text blocks, whose content is the text's
// bytes.
struct GoldenBlock {
    const char* password;
    BlockCipher cipher;
    BlockKind kind;
    std::string fileName; // file blocks
    Bytes content;        // text or file content
};

// imageSize is the length of the bare picture in front of the oldest block. It is also what
// remains once all blocks are cut.
struct GoldenCarrier {
    const char* file;
    std::uint64_t imageSize;
    std::vector<GoldenBlock> blocks; // oldest first
};

// Must give the same bytes as the writer's loop for pattern.bin.
Bytes Pattern251(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

// Must match the writer's content for third.bin.
Bytes AllByteValues()
{
    Bytes bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

const std::vector<GoldenCarrier>& Goldens()
{
    using enum BlockCipher;
    using enum BlockKind;
    // Built once, on the first call. Passwords, names and contents must match the writer's calls
    // exactly, and the blocks are listed in the order they were hidden.
    static const std::vector<GoldenCarrier> goldens = {
        {"legacy-text.jpg", 159, {{"sesame42", Legacy, Text, "", ToBytes("Meet me at noon by the old mill.")}}},
        {"legacy-file.gif", 35, {{"memo2024", Legacy, File, "memo.txt", ToBytes("A note hidden in a GIF.\n")}}},
        {"stacked.bmp",
         58,
         {{"first1", Legacy, Text, "", ToBytes("first")},
          {"second-pass", Strong, File, "second.txt", ToBytes("second\n")},
          {"third3", Legacy, File, "third.bin", AllByteValues()},
          {"fourth-pass", Strong, Text, "", ToBytes("fourth")}}},
        {"strong-text.jpg", 159, {{"correct horse", Strong, Text, "", ToBytes("Meet me at noon")}}},
        {"strong-file.jpg", 159, {{"tr0ub4dor&3", Strong, File, "report.txt", ToBytes("Quarterly figures: 42\n")}}},
        {"strong-multichunk.jpg", 159, {{"multi-chunk", Strong, File, "pattern.bin", Pattern251(1048566)}}},
    };
    return goldens;
}

// Adds nothing to CarrierTest; PathOf and the file helpers come from it.
class Golden : public CarrierTest {};

TEST_F(Golden, EveryStoredCarrierOpensBlockByBlock)
{
    for (const GoldenCarrier& golden : Goldens()) {
        // Worked on a copy: the stored file stays as committed.
        const std::string carrier = PathOf(golden.file);
        // The committed file is read from TAVRISK_GOLDEN_DIR and copied, because the loop below
        // cuts blocks off the carrier in place.
        const Bytes stored = ReadAll(std::string(TAVRISK_GOLDEN_DIR) + "/" + golden.file);
        WriteAll(carrier, stored);

        const auto listed = ListBlocks(carrier);
        ASSERT_TRUE(listed) << golden.file;
        ASSERT_EQ(listed->size(), golden.blocks.size()) << golden.file;
        EXPECT_EQ(*OldestBlockStart(carrier), golden.imageSize) << golden.file;
        for (std::size_t i = 0; i < golden.blocks.size(); ++i) {
            // ListBlocks returns the newest block first, so golden block i (oldest first) is at
            // index size - 1 - i. For example, with 4 blocks, golden block 0 is listed at index 3.
            const BlockSummary& summary = (*listed)[golden.blocks.size() - 1 - i];
            EXPECT_EQ(summary.strong, golden.blocks[i].cipher == BlockCipher::Strong) << golden.file << " " << i;
        }

        // Counts i down from the last index to 0. Only the last block can be unlocked, and each
        // pass cuts it so that the next older one becomes last.
        for (std::size_t i = golden.blocks.size(); i-- > 0;) {
            const GoldenBlock& expected = golden.blocks[i];
            const std::string what = std::string(golden.file) + ", block " + std::to_string(i + 1);
            const auto block = UnlockLastBlock(carrier, expected.password);
            ASSERT_TRUE(block) << what << ": " << StatusName(block.status());
            EXPECT_EQ(block->cipher, expected.cipher) << what;
            ASSERT_EQ(block->kind, expected.kind) << what;
            if (expected.kind == BlockKind::Text) {
                EXPECT_EQ(ToBytes(*ReadHiddenText(carrier, *block)), expected.content) << what;
            } else {
                EXPECT_EQ(block->fileName, expected.fileName) << what;
                // The index and the carrier name give each extraction its own folder.
                const std::string out = PathOf("out-" + std::to_string(i) + "-" + golden.file);
                std::filesystem::create_directory(out);
                const auto written = ExtractHiddenFile(carrier, *block, out, false);
                ASSERT_TRUE(written) << what << ": " << StatusName(written.status());
                EXPECT_EQ(ReadAll(*written), expected.content) << what;
            }
            // The legacy writer still writes the very same bytes.
            if (expected.cipher == BlockCipher::Legacy) {
                // The comparison holds only if the legacy builder gives identical bytes for the
                // same password and content.
                const Bytes again = expected.kind == BlockKind::Text
                                        ? BuildTextBlock(expected.password, std::string(expected.content.begin(),
                                                                                        expected.content.end()))
                                        : BuildFileBlock(expected.password, expected.fileName, expected.content);
                const Bytes now = ReadAll(carrier);
                // The unlocked block is the last one, so it runs from location.start to the end of
                // the file.
                EXPECT_EQ(Bytes(now.begin() + static_cast<std::ptrdiff_t>(block->location.start), now.end()), again)
                    << what;
            }
            ASSERT_TRUE(CutLastBlock(carrier, *block)) << what;
        }
        // What is left is the picture the blocks were hidden in.
        EXPECT_EQ(ReadAll(carrier), Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(golden.imageSize)))
            << golden.file;
    }
}

TEST_F(Golden, StrongHeadersCarryVersionCostAndTheTrailer)
{
    const Bytes stored = ReadAll(std::string(TAVRISK_GOLDEN_DIR) + "/strong-text.jpg");
    // 159 skips the TinyJpeg picture, so the span starts at the block's header.
    const auto header = ParseStrongHeader(std::span(stored).subspan(159));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->version, 1);
    // Memory is counted in KiB: 65536 KiB is 64 MiB, with 2 passes. The writer used this default
    // cost for this carrier only.
    EXPECT_EQ(header->cost, (StrongCost{2, 65536}));
    const auto multi = ReadAll(std::string(TAVRISK_GOLDEN_DIR) + "/strong-multichunk.jpg");
    // The layout follows from the block length alone: the file size minus the 159-byte picture.
    const auto layout = StrongLayoutOf(multi.size() - 159);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->chunkCount, 2u);
    // 2 + 11 + 1,048,566 bytes, where 11 is the length of "pattern.bin".
    EXPECT_EQ(layout->plainLength, 1048579u);
    // The last chunk holds 3 plaintext bytes plus 17. With a 1,048,579-byte stream, that puts
    // kStrongChunkSize at 1,048,576.
    EXPECT_EQ(layout->lastCipherLength, 3u + 17u);
}

} // namespace
} // namespace tavrisk::core::test
