// The strong format as the README publishes it: a reader and a writer made
// from its table alone (strong_format_codec) read the golden carriers and
// what the core writes, and the core reads what that writer writes.

#include "carrier_test_support.h"
#include "strong_format_codec.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tavrisk::core::test {
namespace {

using format_test::LastBlock;
using format_test::ReadStrongBlock;
using format_test::StrongPayload;
using format_test::WriteStrongBlock;

// Must equal the codec's plaintext piece; the payload sizes below are chosen relative to it.
constexpr std::size_t kPiece = 1048576; // the README's chunk size

class StrongFormat : public CheapStrongTest {};

// Reads a golden carrier from the directory the build supplies as TAVRISK_GOLDEN_DIR.
Bytes Golden(const char* name)
{
    return ReadAll(std::string(TAVRISK_GOLDEN_DIR) + "/" + name);
}

TEST_F(StrongFormat, PublishedReaderOpensTheGoldenBlocks)
{
    struct Case {
        const char* file;
        // 0 means the whole file; otherwise the carrier is cut to this many bytes, so LastBlock
        // finds the block ending there instead of the file's last one.
        std::size_t end; // where the block ends
        const char* password;
        std::uint8_t kind;
        std::string name;
        Bytes content;
    } cases[] = {
        {"strong-text.jpg", 0, "correct horse", 0x31, "", ToBytes("Meet me at noon")},
        {"strong-file.jpg", 0, "tr0ub4dor&3", 0x32, "report.txt", ToBytes("Quarterly figures: 42\n")},
        {"stacked.bmp", 0, "fourth-pass", 0x31, "", ToBytes("fourth")},
        {"stacked.bmp", 182, "second-pass", 0x32, "second.txt", ToBytes("second\n")},
    };
    for (const Case& c : cases) {
        const Bytes carrier = Golden(c.file);
        const auto block = LastBlock(std::span(carrier).first(c.end ? c.end : carrier.size()));
        const auto payload = ReadStrongBlock(block, c.password);
        ASSERT_TRUE(payload) << c.file;
        EXPECT_EQ(payload->kind, c.kind) << c.file;
        EXPECT_EQ(payload->name, c.name) << c.file;
        EXPECT_EQ(payload->content, c.content) << c.file;
        // The same block under the password with one character appended must not open.
        EXPECT_FALSE(ReadStrongBlock(block, std::string(c.password) + "x")) << c.file;
    }
    const Bytes multi = Golden("strong-multichunk.jpg");
    const auto payload = ReadStrongBlock(LastBlock(multi), "multi-chunk");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->name, "pattern.bin");
    // With the kind, the name length and the 11-byte name, the plaintext is 1048566 + 13 = 1048579
    // bytes: one full chunk and a second holding 3 bytes.
    ASSERT_EQ(payload->content.size(), 1048566u);
    // Byte i of the content must equal i mod 251.
    for (std::size_t i = 0; i < payload->content.size(); ++i)
        ASSERT_EQ(payload->content[i], i % 251) << i;
}

// Payload sizes around the chunk size: one byte, a stream of exactly one
// chunk, one byte more, and two and a half chunks.
TEST_F(StrongFormat, PublishedReaderOpensWhatTheCoreWrites)
{
    const std::string name = "data.bin";
    // File plaintext is 2 + name size + content: the second size fills exactly one piece, the
    // third one piece plus a byte, and 5 * kPiece / 2 needs three chunks.
    for (const std::size_t size : {std::size_t{1}, kPiece - 2 - name.size(), kPiece - 1 - name.size(),
                                   5 * kPiece / 2}) {
        const std::string carrier = MakeCarrier("file-" + std::to_string(size) + ".jpg");
        const Bytes content = PatternBytes(size, 5);
        ASSERT_TRUE(HideFile(carrier, "published", MakeFile(name, content), BlockCipher::Strong)) << size;
        const Bytes bytes = ReadAll(carrier);
        const auto payload = ReadStrongBlock(LastBlock(bytes), "published");
        ASSERT_TRUE(payload) << size;
        EXPECT_EQ(payload->kind, 0x32) << size;
        EXPECT_EQ(payload->name, name) << size;
        EXPECT_EQ(payload->content, content) << size;
    }
    // Text plaintext is 1 + size: 2 bytes, exactly one piece, and one piece plus a byte.
    for (const std::size_t size : {std::size_t{1}, kPiece - 1, kPiece}) {
        const std::string carrier = MakeCarrier("text-" + std::to_string(size) + ".jpg");
        const std::string text(size, 't');
        ASSERT_TRUE(HideText(carrier, "published", text, BlockCipher::Strong)) << size;
        const Bytes bytes = ReadAll(carrier);
        const auto payload = ReadStrongBlock(LastBlock(bytes), "published");
        ASSERT_TRUE(payload) << size;
        EXPECT_EQ(payload->kind, 0x31) << size;
        EXPECT_EQ(payload->content, ToBytes(text)) << size;
    }
}

TEST_F(StrongFormat, CoreOpensWhatThePublishedWriterWrites)
{
    // A fixed salt still gives differing blocks, since init_push randomizes each stream header.
    const std::uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // With the 13-byte name, the second case's plaintext fills exactly one piece and the third
    // spans three chunks; 1 pass and 8 KiB are the least the codec's reader accepts.
    struct Case {
        StrongPayload payload;
        std::uint32_t passes;
        std::uint32_t memoryKiB;
    } cases[] = {
        {{0x31, "", ToBytes("written elsewhere")}, 1, 8},
        {{0x32, "elsewhere.bin", PatternBytes(kPiece - 2 - 13, 3)}, 2, 64},
        {{0x32, "elsewhere.bin", PatternBytes(2 * kPiece + 77, 4)}, 1, 8},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.payload.content.size());
        const std::string carrier = MakeCarrier("published-" + what + ".jpg");
        // The writer's block is appended raw to a fresh carrier, so the core has only its trailer
        // to find it by.
        AppendAll(carrier, WriteStrongBlock(c.payload, "from the table", c.passes, c.memoryKiB, salt));
        const auto block = UnlockLastBlock(carrier, "from the table");
        ASSERT_TRUE(block) << what << ": " << StatusName(block.status());
        EXPECT_EQ(block->cipher, BlockCipher::Strong);
        if (c.payload.kind == 0x31) {
            ASSERT_EQ(block->kind, BlockKind::Text);
            EXPECT_EQ(ToBytes(*ReadHiddenText(carrier, *block)), c.payload.content);
            continue;
        }
        ASSERT_EQ(block->kind, BlockKind::File) << what;
        EXPECT_EQ(block->fileName, c.payload.name);
        // Each file case extracts into its own directory, named by the content size.
        const std::string out = PathOf("out-" + what);
        std::filesystem::create_directory(out);
        const auto written = ExtractHiddenFile(carrier, *block, out, false);
        ASSERT_TRUE(written) << what << ": " << StatusName(written.status());
        EXPECT_EQ(ReadAll(*written), c.payload.content) << what;
    }
}

} // namespace
} // namespace tavrisk::core::test
