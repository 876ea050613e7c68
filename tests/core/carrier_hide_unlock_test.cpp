// Hiding, unlocking, reading and listing on real files.

#include "carrier_test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace tavrisk::core::test {
namespace {

// Adds nothing to CarrierTest; every test builds its own carrier.
class HideUnlock : public CarrierTest {};

// a is taken by value so it can be extended and returned without touching the caller's bytes.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(HideUnlock, TextBlockIsAppendedByteExactAndReadsBack)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "secret", "0123456789"));
    // 10 bytes of text under a 6-byte password make the file exactly 30 bytes longer.
    EXPECT_EQ(ReadAll(carrier), Concat(JpegLikeImage(), BuildTextBlock("secret", "0123456789")));

    // The block starts where the original image ended and spans 30 bytes: 14 fixed bytes, 6 of
    // password and 10 of text.
    const auto block = UnlockLastBlock(carrier, "secret");
    ASSERT_TRUE(block) << StatusName(block.status());
    EXPECT_EQ(block->kind, BlockKind::Text);
    EXPECT_EQ(block->location, (BlockLocation{JpegLikeImage().size(), 30}));
    EXPECT_EQ(block->payloadLength, 10u);
    const auto text = ReadHiddenText(carrier, *block);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "0123456789");
}

TEST_F(HideUnlock, FileBlockIsStreamedByteExact)
{
    // Crosses the writer's 1 MiB buffer several times.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{(5u << 20) / 2 + 3}}) {
        const std::string carrier = MakeCarrier();
        const Bytes content = PatternBytes(size);
        const std::string file = MakeFile("report.doc", content);
        ASSERT_TRUE(HideFile(carrier, "pw1234", file)) << size;
        // The carrier must equal the image followed by a block built independently by the test
        // support.
        EXPECT_EQ(ReadAll(carrier), Concat(JpegLikeImage(), BuildFileBlock("pw1234", "report.doc", content)));

        const auto block = UnlockLastBlock(carrier, "pw1234");
        ASSERT_TRUE(block);
        EXPECT_EQ(block->kind, BlockKind::File);
        EXPECT_EQ(block->fileName, "report.doc");
        EXPECT_EQ(block->payloadLength, size);
    }
}

TEST_F(HideUnlock, NoDataWrongPasswordAndBadArguments)
{
    const std::string carrier = MakeCarrier();
    // A carrier with no block reports NoHiddenData, not WrongPassword.
    EXPECT_EQ(UnlockLastBlock(carrier, "secret").status(), Status::NoHiddenData);
    ASSERT_TRUE(HideText(carrier, "secret", "x"));
    const Bytes before = ReadAll(carrier);
    // Passwords compare case-sensitively, and an empty typed password is refused as an argument.
    EXPECT_EQ(UnlockLastBlock(carrier, "Secret").status(), Status::WrongPassword);
    EXPECT_EQ(UnlockLastBlock(carrier, "").status(), Status::InvalidArgument);

    struct Case {
        std::string password;
        std::string text;
    } refused[] = {
        {"", "text"},
        {std::string(256, 'p'), "text"},
        {"secret", std::string("a\0b", 3)},
    };
    for (const auto& c : refused)
        EXPECT_EQ(HideText(carrier, c.password, c.text).status, Status::InvalidArgument);
    EXPECT_EQ(HideFile(carrier, "", MakeFile("f", {1})).status, Status::InvalidArgument);
    // None of the refused calls changed the carrier.
    EXPECT_EQ(ReadAll(carrier), before);
}

TEST_F(HideUnlock, StackedBlocksListUnlockAndCutNewestFirst)
{
    const std::string carrier = MakeCarrier();
    const std::uint64_t imageSize = JpegLikeImage().size();
    ASSERT_TRUE(HideText(carrier, "older1", "first text"));
    ASSERT_TRUE(HideFile(carrier, "newer2", MakeFile("data.bin", PatternBytes(5000))));

    // Listing walks back from the end, so index 0 is the newest block.
    const auto listed = ListBlocks(carrier);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    // The 30-byte text block: 6 of password, 10 of text and 14 fixed.
    const std::uint64_t textLength = 6 + 10 + 14;
    EXPECT_EQ((*listed)[0].offset, imageSize + textLength);
    EXPECT_EQ((*listed)[0].typeByte, kFileBlockType);
    EXPECT_EQ((*listed)[1].offset, imageSize);
    EXPECT_EQ((*listed)[1].length, textLength);
    EXPECT_EQ((*listed)[1].typeByte, kTextBlockType);

    // The older block's password is refused while the newer block is last.
    EXPECT_EQ(UnlockLastBlock(carrier, "older1").status(), Status::WrongPassword);
    const auto newer = UnlockLastBlock(carrier, "newer2");
    ASSERT_TRUE(newer);
    const auto probe = ProbeCarrier(carrier);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->lastBlock, newer->location);
    // Cutting the newest block makes the older one last again.
    ASSERT_TRUE(CutLastBlock(carrier, *newer));

    const auto older = UnlockLastBlock(carrier, "older1");
    ASSERT_TRUE(older);
    EXPECT_EQ(*ReadHiddenText(carrier, *older), "first text");
    ASSERT_TRUE(CutLastBlock(carrier, *older));
    // After both cuts the carrier is the bare image again.
    EXPECT_EQ(ReadAll(carrier), JpegLikeImage());
    EXPECT_EQ(UnlockLastBlock(carrier, "older1").status(), Status::NoHiddenData);
    EXPECT_TRUE(ListBlocks(carrier)->empty());
}

// Two processes hiding into one carrier at once: the lock keeps every block whole.
TEST_F(HideUnlock, ConcurrentHidesDoNotInterleave)
{
    const std::string carrier = MakeCarrier();
    const std::string file = MakeFile("part.bin", PatternBytes(300000));
    constexpr int kProcesses = 2;
    constexpr int kBlocksEach = 10;
    pid_t children[kProcesses];
    for (auto& child : children) {
        // _exit in the child skips atexit handlers and stdio flushing, so the forked copy of the
        // test runner does not run its teardown or duplicate buffered output.
        child = ::fork();
        if (child == 0) {
            for (int i = 0; i < kBlocksEach; ++i) {
                if (!HideFile(carrier, "abcd", file) || !HideText(carrier, "efgh", "between"))
                    ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int wstatus = 0;
        ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    }
    const auto listed = ListBlocks(carrier);
    ASSERT_TRUE(listed);
    // 2 processes × 10 rounds × 2 blocks = 40 whole blocks.
    ASSERT_EQ(listed->size(), std::size_t{2 * kProcesses * kBlocksEach});
    // The oldest block starting exactly at the image end shows that the backward walk never broke
    // on an interleaved write.
    EXPECT_EQ(listed->back().offset, JpegLikeImage().size()); // the walk reaches the image
    const auto last = UnlockLastBlock(carrier, "efgh");
    ASSERT_TRUE(last);
    EXPECT_EQ(*ReadHiddenText(carrier, *last), "between");
}

TEST_F(HideUnlock, ListStopsAtTheFirstPositionWithoutATrailer)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "aaaa", "hidden below junk"));
    AppendAll(carrier, ToBytes("junk"));
    ASSERT_TRUE(HideText(carrier, "bbbb", "top"));
    const auto listed = ListBlocks(carrier);
    ASSERT_TRUE(listed);
    // The "junk" below the top block ends without a trailer, so the walk stops after one block and
    // the lower block is never reached.
    ASSERT_EQ(listed->size(), 1u);
    // 4 bytes of password, 3 of text and 14 fixed.
    EXPECT_EQ((*listed)[0].length, 4u + 3u + 14u);
}

// Carriers whose last bytes look like a trailer but are not a sound block.
TEST_F(HideUnlock, MalformedTrailersReadAsNoHiddenData)
{
    const std::string password = "abcd";
    // Little-endian 32-bit length word.
    auto lengthWord = [](std::uint32_t v) {
        return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    // A trailer with no block in front of it: the length word followed by the marker.
    auto trailerOnly = [&](std::uint32_t v) { return Concat(lengthWord(v), ToBytes("vemra100")); };
    auto fileBlockWithNameLength = [&](std::uint8_t m) {
        Bytes block = BuildFileBlock(password, "name", PatternBytes(3));
        // Byte 6 holds the name length, XOR-masked with the password's first byte, so m ^ P[0]
        // makes it decode as m.
        block[6] = static_cast<std::uint8_t>(m ^ password[0]); // n = 4: index 4 uses P[0]
        return block;
    };
    const std::uint32_t imageSize = static_cast<std::uint32_t>(JpegLikeImage().size());
    struct Case {
        const char* what;
        Bytes tail;
    } cases[] = {
        {"negative length word", trailerOnly(0x80000000u)},
        {"length word of -1", trailerOnly(0xFFFFFFFFu)},
        {"block under 14 bytes", trailerOnly(5)},
        {"block longer than the file", trailerOnly(imageSize + 12 - 8 + 1)},
        {"password running into the length word",
         [&] { Bytes b = BuildTextBlock(password, "hi"); b[1] = 7; return b; }()},
        {"password of 255 in a small block",
         [&] { Bytes b = BuildTextBlock(password, "hi"); b[1] = 255; return b; }()},
        {"file block without room for its name length",
         [&] { Bytes b = BuildTextBlock(password, ""); b[0] = kFileBlockType; return b; }()},
        {"file name running into the length word", fileBlockWithNameLength(8)},
        {"file name of 255 bytes in a small block", fileBlockWithNameLength(255)},
    };
    for (const auto& c : cases) {
        const std::string carrier = MakeCarrier();
        AppendAll(carrier, c.tail);
        const Bytes before = ReadAll(carrier);
        EXPECT_EQ(UnlockLastBlock(carrier, password).status(), Status::NoHiddenData) << c.what;
        const auto listed = ListBlocks(carrier);
        ASSERT_TRUE(listed) << c.what;
        // A trailer that is sound on its own may still be listed, even though its block does not
        // unlock.
        EXPECT_LE(listed->size(), 1u) << c.what; // only a trailer that is sound on its own is listed
        EXPECT_EQ(ReadAll(carrier), before) << c.what;
    }
    // Short carriers.
    for (const Bytes& content : {Bytes{}, ToBytes("vemra100"), ToBytes("0123vemra10")}) {
        const std::string carrier = MakeFile("short.jpg", content);
        EXPECT_EQ(UnlockLastBlock(carrier, password).status(), Status::NoHiddenData);
        // Probing succeeds but finds no last block.
        EXPECT_FALSE(ProbeCarrier(carrier)->lastBlock);
    }
}

TEST_F(HideUnlock, BlockWithEmptyStoredPasswordOpensForNobody)
{
    const std::string carrier = MakeCarrier();
    Bytes block = BuildTextBlock("abcd", "text");
    block[1] = 0;
    AppendAll(carrier, block);
    for (std::string_view typed : {"a", "abcd", "anything at all"})
        EXPECT_EQ(UnlockLastBlock(carrier, typed).status(), Status::WrongPassword) << typed;
}

TEST_F(HideUnlock, UnknownTypeByteOpensAsAFile)
{
    const std::string carrier = MakeCarrier();
    Bytes block = BuildFileBlock("abcd", "odd.bin", ToBytes("content"));
    // 0x39 is neither the text nor the file type byte.
    block[0] = 0x39;
    AppendAll(carrier, block);
    const auto unlocked = UnlockLastBlock(carrier, "abcd");
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->kind, BlockKind::File);
    EXPECT_EQ(unlocked->fileName, "odd.bin");
    EXPECT_EQ(unlocked->payloadLength, 7u);
    const auto listed = ListBlocks(carrier);
    ASSERT_EQ(listed->size(), 1u);
    // The listing reports the raw type byte, even though unlocking treated the block as a file.
    EXPECT_EQ((*listed)[0].typeByte, 0x39);
}

TEST_F(HideUnlock, TextWithAZeroByteReadsUpToIt)
{
    const std::string carrier = MakeCarrier();
    // HideText refuses text containing a zero byte, so the block is built and appended directly.
    AppendAll(carrier, BuildTextBlock("abcd", std::string("before\0after", 12)));
    const auto unlocked = UnlockLastBlock(carrier, "abcd");
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(*ReadHiddenText(carrier, *unlocked), "before");
}

TEST_F(HideUnlock, StatusNamesAreDistinct)
{
    // Ok and OutOfMemory have fixed names, and the two unlock failures must be told apart.
    EXPECT_STREQ(StatusName(Status::Ok), "success");
    EXPECT_STRNE(StatusName(Status::NoHiddenData), StatusName(Status::WrongPassword));
    EXPECT_STREQ(StatusName(Status::OutOfMemory), "out of memory");
}

} // namespace
} // namespace tavrisk::core::test
