// Byte layout and ciphers of a block, checked against the worked examples.

#include "carrier_test_support.h"

#include "core/block_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavrisk::core::test {
namespace {

// Byte i of the scramble key: the password repeats with period 4, and positions past a password
// shorter than 4 give zero, so "ab" yields a, b, 0, 0.
std::uint8_t PasswordAt(std::string_view password, std::size_t i)
{
    return i % 4 < password.size() ? static_cast<std::uint8_t>(password[i % 4]) : 0;
}

// Undo the scramble of block offsets 2 .. L-13 by hand, as a reader would.
Bytes Unscrambled(Bytes block, std::string_view password)
{
    // offset + 12 < size stops before the last 12 bytes, the length word and magic, which stay
    // unscrambled; the key phase starts at offset 2.
    for (std::size_t offset = 2; offset + 12 < block.size(); ++offset)
        block[offset] ^= PasswordAt(password, offset - 2);
    return block;
}

TEST(BlockFormat, TextBlockLayoutOfTheWorkedExample)
{
    const std::string password = "secret";  // n = 6
    const std::string text = "0123456789"; // t = 10
    const Bytes block = BuildTextBlock(password, text);
    // 30 = 2 (type and length byte) + 6 password bytes + 10 text bytes + a 4-byte length word + 8
    // magic bytes.
    ASSERT_EQ(block.size(), 30u);
    EXPECT_EQ(block[0], 0x31);
    EXPECT_EQ(block[1], 6);
    // The length word holds L - 8, the block without its magic, stored little-endian: 30 - 8 = 22
    // = 0x16.
    EXPECT_EQ(Bytes(block.begin() + 18, block.begin() + 22), (Bytes{0x16, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Bytes(block.begin() + 22, block.end()), ToBytes("vemra100"));

    const std::string key = "april09_1998";
    for (std::size_t i = 0; i < password.size(); ++i) {
        const auto p = static_cast<std::uint8_t>(password[i]);
        // Each stored password byte is encoded and then scrambled. For i = 0, 's' is 0x73, plus 15
        // is 0x82, XOR key 'a' (0x61) gives 0xE3, and XOR the scramble byte 's' gives 0x90.
        const auto stored = static_cast<std::uint8_t>(((p + 15) & 0xFF) ^ key[i] ^ password[i % 4]);
        EXPECT_EQ(block[2 + i], stored) << i;
    }
    const Bytes plain = Unscrambled(block, password);
    // The text starts right after the password, at 2 + 6 = 8.
    EXPECT_EQ(Bytes(plain.begin() + 8, plain.begin() + 18), ToBytes(text));
    EXPECT_EQ(TextBlockLength(6, 10), 30u);
}

TEST(BlockFormat, FileBlockLayoutOfTheWorkedExample)
{
    const std::string password = "pass1234"; // n = 8
    const Bytes content = PatternBytes(100);
    const Bytes block = BuildFileBlock(password, "a.txt", content);
    // 128 = 2 + 8 password bytes + 1 name-length byte + 5 name bytes + 100 content bytes + 12
    // trailer bytes.
    ASSERT_EQ(block.size(), 128u);
    EXPECT_EQ(block[0], 0x32);
    EXPECT_EQ(block[1], 8);
    // Offset 10 = 2 + 8 takes key position 8, and 8 mod 4 = 0 selects 'p'.
    EXPECT_EQ(block[10], 5 ^ PasswordAt(password, 8)); // the name length is scrambled
    // 120 = 128 - 8.
    EXPECT_EQ(Bytes(block.begin() + 116, block.begin() + 120), (Bytes{120, 0, 0, 0}));
    EXPECT_EQ(Bytes(block.begin() + 120, block.end()), ToBytes("vemra100"));

    const Bytes plain = Unscrambled(block, password);
    EXPECT_EQ(plain[10], 5);
    EXPECT_EQ(Bytes(plain.begin() + 11, plain.begin() + 16), ToBytes("a.txt"));
    EXPECT_EQ(Bytes(plain.begin() + 16, plain.begin() + 116), content);

    const auto unpacked = UnpackBlock(block, password);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->kind, BlockKind::File);
    EXPECT_EQ(unpacked->fileName, "a.txt");
    EXPECT_EQ(unpacked->contentOffset, 16u);
    EXPECT_EQ(unpacked->contentLength, 100u);
    EXPECT_EQ(FileBlockLength(8, 5, 100), 128u);
}

TEST(BlockFormat, EmptyFileGivesABlockWithoutContent)
{
    const Bytes block = BuildFileBlock("abcd", "empty", {});
    // 2 + 4 + 1 + 5 + 0 content bytes + 12 = 24.
    EXPECT_EQ(block.size(), 4u + 5u + 15u);
    const auto unpacked = UnpackBlock(block, "abcd");
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->fileName, "empty");
    EXPECT_EQ(unpacked->contentLength, 0u);
}

TEST(BlockFormat, BlockHeadAndTrailerMatchTheWholeBlock)
{
    const Bytes block = BuildFileBlock("pw12", "n", ToBytes("xyz"));
    Bytes streamed = BuildBlockHead(BlockKind::File, "pw12", "n");
    const Bytes content = ToBytes("xyz");
    streamed.insert(streamed.end(), content.begin(), content.end());
    // Scrambling from offset 2 with no start given matches the whole block, because the key phase
    // counts from offset 2; the trailer is then appended unscrambled.
    ScrambleWithPassword(std::span(streamed).subspan(2), "pw12");
    const Bytes trailer = BuildTrailer(block.size());
    streamed.insert(streamed.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(streamed, block);
}

TEST(BlockFormat, LengthWordLimit)
{
    // 2^31 - 1, the largest value of a signed 32-bit length word; since the word stores L - 8, the
    // longest block is maxV + 8.
    const std::uint64_t maxV = 2147483647;
    struct Case {
        std::optional<std::uint64_t> got;
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {TextBlockLength(4, maxV - 10), maxV + 8},
        {TextBlockLength(4, maxV - 9), std::nullopt},
        {FileBlockLength(4, 3, maxV - 14), maxV + 8},
        {FileBlockLength(4, 3, maxV - 13), std::nullopt},
        {FileBlockLength(4, 3, std::numeric_limits<std::uint64_t>::max()), std::nullopt},
        {TextBlockLength(255, std::numeric_limits<std::uint64_t>::max() - 100), std::nullopt},
    };
    // For text, 2 + 4 + (maxV - 10) + 12 = maxV + 8 fits and one byte more does not. For a file, 2
    // + 4 + 1 + 3 + (maxV - 14) + 12 = maxV + 8 fits likewise. Huge lengths give nullopt instead
    // of wrapping.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(PasswordCipher, EncodingOfKnownBytes)
{
    Bytes bytes = {'a', 'b', 'c', 'd', 0xF5};
    // Encoding adds 15 mod 256 and then XORs with the key, so 0xF5 + 15 = 0x104 wraps to 0x04.
    EncodePassword(bytes);
    // (p + 15) mod 256 XOR "april"[i]
    EXPECT_EQ(bytes, (Bytes{0x70 ^ 'a', 0x71 ^ 'p', 0x72 ^ 'r', 0x73 ^ 'i', 0x04 ^ 'l'}));
}

TEST(PasswordCipher, DecodeInvertsEncodeForEveryLength)
{
    for (std::size_t n = 0; n <= 20; ++n) { // past 12 the key counts as zero
        const Bytes original = PatternBytes(n, static_cast<std::uint8_t>(n));
        Bytes bytes = original;
        EncodePassword(bytes);
        // For n > 12 only the +15 is left at index 12, since the key counts as zero there.
        if (n > 12) {
            EXPECT_EQ(bytes[12], static_cast<std::uint8_t>(original[12] + 15));
        }
        DecodePassword(bytes);
        EXPECT_EQ(bytes, original) << n;
    }
}

TEST(PasswordCipher, ScrambleTwiceRestoresAndWorksInPieces)
{
    const Bytes original = PatternBytes(1000);
    for (std::string_view password : {"a", "ab", "abc", "abcd", "longer password"}) {
        Bytes whole = original;
        ScrambleWithPassword(whole, password);
        Bytes pieces = original;
        // The second piece passes start 333 so its key phase continues where the first stopped,
        // which must give the same bytes as one call.
        ScrambleWithPassword(std::span(pieces).first(333), password, 0);
        ScrambleWithPassword(std::span(pieces).subspan(333), password, 333);
        EXPECT_EQ(pieces, whole) << password;
        // XOR with the same key a second time restores the input.
        ScrambleWithPassword(whole, password);
        EXPECT_EQ(whole, original) << password;
    }
}

TEST(PasswordCipher, ScrambleMatchesItsDefinitionAtEveryPhaseAndLength)
{
    // Word-at-a-time XOR must agree with b[i] ^ P[(start + i) mod 4] for every
    // alignment of start and length, including the unaligned head and tail.
    const std::string_view password = "k3y!";
    const Bytes original = PatternBytes(77);
    // Starts 0 to 8 cover every phase mod 4 at least twice, and lengths 0 to 77 cover every head
    // and tail shape.
    for (std::uint64_t start = 0; start < 9; ++start) {
        for (std::size_t length = 0; length <= original.size(); ++length) {
            Bytes bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length));
            ScrambleWithPassword(bytes, password, start);
            for (std::size_t i = 0; i < length; ++i)
                ASSERT_EQ(bytes[i], original[i] ^ static_cast<std::uint8_t>(password[(start + i) % 4]))
                    << "start " << start << " length " << length << " index " << i;
        }
    }
}

TEST(PasswordCipher, ShortPasswordScramblesWithZeroInMissingPositions)
{
    Bytes bytes(8, 0);
    ScrambleWithPassword(bytes, "ab", 1);
    // With start 1 the key positions run 1, 2, 3, 0, giving 'b', 0, 0, 'a' over and over.
    EXPECT_EQ(bytes, (Bytes{'b', 0, 0, 'a', 'b', 0, 0, 'a'}));
}

TEST(PasswordCipher, CheckPasswordPassesOnlyForTheEqualPassword)
{
    const Bytes block = BuildTextBlock("password12", "t");
    struct Case {
        std::string typed;
        bool passes;
    } cases[] = {
        {"password12", true},  {"Password12", false}, {"password1", false},
        {"password123", false}, {"pass", false},      {"passXYZ", false},
        {"", false},            {"p", false},         {"x", false},
    };
    // Only the exact password passes; longer, shorter, case-changed, empty and one-byte passwords
    // all fail.
    for (const auto& c : cases)
        EXPECT_EQ(CheckPassword(block, c.typed), c.passes) << c.typed;
}

TEST(PasswordCipher, ShortTypedPasswordPassesWhenTheDecodedByteAfterItIsZero)
{
    // A stored password "ab\0\0" decodes, under typed "ab", to "ab" then zeros.
    const Bytes withZeros = BuildTextBlock(std::string("ab\0\0", 4), "t");
    // "a" fails because the byte after it decodes to 'b'. Against "abcd", the prefixes fail
    // because a nonzero byte follows them.
    EXPECT_TRUE(CheckPassword(withZeros, "ab"));
    EXPECT_FALSE(CheckPassword(withZeros, "a"));
    const Bytes full = BuildTextBlock("abcd", "t");
    EXPECT_FALSE(CheckPassword(full, "ab"));
    EXPECT_FALSE(CheckPassword(full, "abc"));
    EXPECT_TRUE(CheckPassword(full, "abcd"));
}

TEST(PasswordCipher, EmptyStoredPasswordOpensForNobody)
{
    Bytes block = BuildTextBlock("abcd", "text");
    // A stored length of 0 makes every typed password fail, including the one the block was built
    // with.
    block[1] = 0; // n = 0
    for (std::string_view typed : {"a", "abcd", " ", "anything"})
        EXPECT_FALSE(CheckPassword(block, typed)) << typed;
}

TEST(PasswordCipher, HeadTooShortForItsPasswordFails)
{
    const Bytes block = BuildTextBlock("abcdef", "t");
    // With n = 6 the head must reach offset 2 + 6 = 8, so 7 bytes or 1 byte are not enough and 8
    // are.
    EXPECT_FALSE(CheckPassword(std::span(block).first(7), "abcdef"));
    EXPECT_FALSE(CheckPassword(std::span(block).first(1), "abcdef"));
    EXPECT_TRUE(CheckPassword(std::span(block).first(8), "abcdef"));
}

TEST(PasswordCipher, NewPasswordRule)
{
    // New legacy passwords take 4 to 12 bytes, both ends included.
    EXPECT_FALSE(IsValidNewPassword("abc"));
    EXPECT_TRUE(IsValidNewPassword("abcd"));
    EXPECT_TRUE(IsValidNewPassword("abcdefghijkl"));
    EXPECT_FALSE(IsValidNewPassword("abcdefghijklm"));
}

TEST(BlockFormat, LocateFindsTheLastOfStackedBlocks)
{
    Bytes carrier = JpegLikeImage();
    const std::size_t imageSize = carrier.size();
    const Bytes first = BuildTextBlock("one1", "first");
    const Bytes second = BuildFileBlock("two22", "f", PatternBytes(40));
    carrier.insert(carrier.end(), first.begin(), first.end());
    carrier.insert(carrier.end(), second.begin(), second.end());

    const auto last = LocateBlock(carrier);
    ASSERT_TRUE(last);
    // The search reads from the end, so it finds the second block; cutting the carrier at that
    // start exposes the first, and cutting again leaves none.
    EXPECT_EQ(*last, (BlockLocation{imageSize + first.size(), second.size()}));
    carrier.resize(last->start);
    const auto previous = LocateBlock(carrier);
    ASSERT_TRUE(previous);
    EXPECT_EQ(*previous, (BlockLocation{imageSize, first.size()}));
    carrier.resize(previous->start);
    EXPECT_FALSE(LocateBlock(carrier));
}

TEST(BlockFormat, MalformedTrailersLocateNothing)
{
    const Bytes image = JpegLikeImage();
    auto withLengthWord = [&](std::uint32_t v) {
        Bytes carrier = image;
        const Bytes trailer = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        carrier.insert(carrier.end(), trailer.begin(), trailer.end());
        const Bytes magic = ToBytes("vemra100");
        carrier.insert(carrier.end(), magic.begin(), magic.end());
        return carrier;
    };
    // A length word of size - 8 makes the block cover the whole carrier, and size - 7 would start
    // one byte before the file.
    const std::uint32_t size = static_cast<std::uint32_t>(image.size() + 12);
    struct Case {
        const char* what;
        Bytes carrier;
    } cases[] = {
        {"negative length word", withLengthWord(0xFFFFFFF0u)},
        {"block shorter than its fixed fields", withLengthWord(5)},
        {"block longer than the file", withLengthWord(size - 7)},
        {"largest length word", withLengthWord(0x7FFFFFFFu)},
        {"magic alone, under 12 bytes", ToBytes("vemra100")},
        {"empty carrier", {}},
        {"one magic byte wrong", [&] { Bytes b = withLengthWord(20); b.back() = '1'; return b; }()},
    };
    // Each case alone must locate nothing: a length word with its top bit set, a 13-byte block, a
    // block larger than the carrier, fewer than 12 bytes, an empty carrier, and a changed magic
    // byte.
    for (const auto& c : cases)
        EXPECT_FALSE(LocateBlock(c.carrier)) << c.what;
    EXPECT_TRUE(LocateBlock(withLengthWord(size - 8))) << "a block that is the whole file";
}

TEST(BlockFormat, UnpackRejectsFieldsRunningIntoTheLengthWord)
{
    Bytes text = BuildTextBlock("abcd", "hi"); // L = 20
    // L = 2 + 4 + 2 + 12 = 20, so the fields must end by L - 12 = 8, while n = 7 would end at 9.
    text[1] = 7;                                // 2 + 7 > L - 12
    EXPECT_FALSE(UnpackBlock(text, "abcd"));
    text[1] = 6; // the password fills the scrambled range exactly: empty text
    ASSERT_TRUE(UnpackBlock(text, "abcd"));

    const std::string password = "abcd";
    Bytes file = BuildFileBlock(password, "name", PatternBytes(3));
    // The name-length byte sits at 2 + n = 6 and takes key position 4. L = 26, so the room after
    // it is 14 - 7 = 7 bytes: 4 name bytes plus 3 content bytes.
    file[2 + 4] = static_cast<std::uint8_t>(8 ^ PasswordAt(password, 4)); // m = 8 > room of 7
    EXPECT_FALSE(UnpackBlock(file, password));
    file[2 + 4] = static_cast<std::uint8_t>(7 ^ PasswordAt(password, 4)); // name takes the content's room
    const auto fits = UnpackBlock(file, password);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->contentLength, 0u);
}

TEST(BlockFormat, UnknownTypeByteUnpacksAsFile)
{
    Bytes block = BuildFileBlock("abcd", "x", ToBytes("data"));
    // 0x7A is neither of the two type bytes the builders write, yet the block still unpacks as a
    // file.
    block[0] = 0x7A;
    const auto unpacked = UnpackBlock(block, "abcd");
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->kind, BlockKind::File);
    EXPECT_EQ(unpacked->fileName, "x");
}

TEST(BlockFormat, TextStopsAtAZeroByte)
{
    const auto unpacked = UnpackBlock(BuildTextBlock("abcd", std::string("ab\0cd", 5)), "abcd");
    ASSERT_TRUE(unpacked);
    // The text ends at the first zero byte even though the block stores all five bytes.
    EXPECT_EQ(unpacked->text, "ab");
}

TEST(BlockFormat, FileNameOfPath)
{
    struct Case {
        std::string path;
        char separator;
        std::string name;
    } cases[] = {
        {"/home/user/report.doc", '/', "report.doc"},
        {"report.doc", '/', "hidden_file"},
        {"/report.doc", '/', "hidden_file"},
        {"a/b", '/', "b"},
        {"dir/", '/', ""},
        {"", '/', "hidden_file"},
        {"C:\\Docs\\report.doc", '\\', "report.doc"},
        {"C:/Docs/report.doc", '\\', "hidden_file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameOfPath(c.path, c.separator), c.name) << c.path;
}

} // namespace
} // namespace tavrisk::core::test
