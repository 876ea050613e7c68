// The strong block in memory: layout arithmetic, header parsing and its
// bounds, the password rule, and what a legacy reader makes of it.

#include "core/strong_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrisk::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t C = kStrongChunkSize;

// Every key byte equals fill, so KeyOf(7) and KeyOf(8) differ in each byte.
StrongKey KeyOf(std::uint8_t fill)
{
    StrongKey key;
    key.bytes.fill(fill);
    return key;
}

// One pass over 8 KiB with a fixed salt; the stream header keeps its default.
StrongHeader CheapHeader()
{
    StrongHeader header;
    header.cost = {1, 8};
    header.salt.fill(0x5A);
    return header;
}

TEST(StrongLayout, LengthsAndChunkCounts)
{
    struct Case {
        std::uint64_t plain;
        std::uint64_t chunks;
        std::uint64_t lastCipher;
    };
    // A chunk holds up to C plaintext bytes. C fills one chunk exactly (last cipher C + 17), C + 1
    // spills one byte into a second (1 + 17 = 18), and 3C + 5 leaves 5 bytes for a fourth (5 + 17
    // = 22).
    for (const Case& c : {Case{1, 1, 18}, Case{C - 1, 1, C + 16}, Case{C, 1, C + 17}, Case{C + 1, 2, 18},
                          Case{3 * C + 5, 4, 22}}) {
        const auto length = StrongBlockLength(c.plain);
        ASSERT_TRUE(length) << c.plain;
        // 63 fixed bytes, plus the plaintext, plus 17 per chunk. For example, one plaintext byte
        // gives 51 + 1 + 17 + 12 = 81.
        EXPECT_EQ(*length, 51 + c.plain + 17 * c.chunks + 12) << c.plain;
        const auto layout = StrongLayoutOf(*length);
        ASSERT_TRUE(layout) << c.plain;
        EXPECT_EQ(layout->chunkCount, c.chunks) << c.plain;
        EXPECT_EQ(layout->plainLength, c.plain) << c.plain;
        EXPECT_EQ(layout->lastCipherLength, c.lastCipher) << c.plain;
    }
}

// 80 is one byte short of the 81 accepted below. 63 + C + 17 + 17 is a full chunk followed by a
// 17-byte chunk that holds no plaintext.
TEST(StrongLayout, LengthsThatCannotBeStrongBlocks)
{
    // Too short for a header, one byte of plaintext and the trailer; a last
    // chunk without room for plaintext; past the length word.
    for (std::uint64_t length : {std::uint64_t{0}, std::uint64_t{80}, 63 + C + 17 + 17,
                                 std::uint64_t{2147483647} + 9})
        EXPECT_FALSE(StrongLayoutOf(length)) << length;
    // 81 = 63 + 1 + 17, the length of a block with a single plaintext byte.
    EXPECT_TRUE(StrongLayoutOf(81));
    EXPECT_FALSE(StrongBlockLength(0));
    // Neither zero plaintext nor 2147483647 bytes of it has a block length.
    EXPECT_FALSE(StrongBlockLength(std::uint64_t{2147483647}));
}

TEST(StrongHeader, RoundTripAndBounds)
{
    StrongHeader header = CheapHeader();
    header.cost = {3, 4096};
    header.streamHeader.fill(0x11);
    const auto bytes = SerializeStrongHeader(header);
    // Byte 0 is the type, byte 1 a zero password length and byte 2 version 1. Passes and memory
    // follow as little-endian words, so 4096 KiB reads 00 10 00 00.
    EXPECT_EQ(bytes[0], 0x53);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ((Bytes{bytes[3], bytes[4], bytes[5], bytes[6]}), (Bytes{3, 0, 0, 0}));
    EXPECT_EQ((Bytes{bytes[7], bytes[8], bytes[9], bytes[10]}), (Bytes{0x00, 0x10, 0, 0}));
    const auto parsed = ParseStrongHeader(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->cost, header.cost);
    EXPECT_EQ(parsed->salt, header.salt);
    EXPECT_EQ(parsed->streamHeader, header.streamHeader);

    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    // Each case spoils one field of a copy. The "4 KiB" case also rewrites byte 7 first, so memory
    // reads exactly 4. Setting byte 10 to 0x40 puts the memory word far above 256 MiB.
    for (const Case& c : {Case{"type", 0, 0x31}, Case{"password length", 1, 4}, Case{"version", 2, 2},
                          Case{"no passes", 3, 0}, Case{"11 passes", 3, 11}, Case{"4 KiB", 8, 0},
                          Case{"memory over 256 MiB", 10, 0x40}}) {
        auto bad = bytes;
        if (c.offset == 8)
            bad[7] = 4; // 4 KiB: below Argon2's floor
        bad[c.offset] = c.value;
        EXPECT_FALSE(ParseStrongHeader(bad)) << c.what;
    }
    // 50 bytes are too few for a header.
    EXPECT_FALSE(ParseStrongHeader(std::span(bytes).first(50)));
}

TEST(StrongPassword, EightTo1023Bytes)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{1024}})
        EXPECT_FALSE(IsValidStrongPassword(std::string(size, 'p'))) << size;
    for (std::size_t size : {std::size_t{8}, std::size_t{12}, std::size_t{1023}})
        EXPECT_TRUE(IsValidStrongPassword(std::string(size, 'p'))) << size;
}

TEST(StrongBlock, BuildAndUnpackInMemory)
{
    const StrongKey key = KeyOf(7);
    // C + 3 bytes spill past the first chunk. i * 31 wraps modulo 256 in the cast.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{C + 3}}) {
        Bytes content(size);
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<std::uint8_t>(i * 31);
        for (const BlockKind kind : {BlockKind::Text, BlockKind::File}) {
            const Bytes block = BuildStrongBlock(key, CheapHeader(), kind, "a.bin", content);
            const auto where = LocateBlock(block);
            ASSERT_TRUE(where);
            // The length the reader locates in the buffer must agree with the built size.
            EXPECT_EQ(where->length, block.size());
            const auto unpacked = UnpackStrongBlock(block, key);
            ASSERT_TRUE(unpacked) << size;
            EXPECT_EQ(unpacked->kind, kind);
            // The name survives only in file blocks.
            EXPECT_EQ(unpacked->fileName, kind == BlockKind::File ? "a.bin" : "");
            EXPECT_EQ(unpacked->content, content);
            EXPECT_FALSE(UnpackStrongBlock(block, KeyOf(8))) << "another key";
        }
    }
}

TEST(StrongBlock, LegacyReaderRefusesEveryPassword)
{
    const Bytes block = BuildStrongBlock(KeyOf(1), CheapHeader(), BlockKind::Text, {}, Bytes{'h', 'i'});
    // The first two bytes mark the block as strong. Among the typed passwords, "\x53" and "S" are
    // both the value of the type byte itself.
    ASSERT_TRUE(IsStrongBlockHead(block[0], block[1]));
    // n = 0: the legacy check decodes an empty stored password, which no
    // typed password equals.
    for (const char* typed : {"a", "abcd", "correct horse", "\x53", "S"})
        EXPECT_FALSE(CheckPassword(block, typed)) << typed;
}

} // namespace
} // namespace tavrisk::core
