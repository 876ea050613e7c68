// Several blocks in one carrier: the newest is the one retrieved and removed,
// info lists them all from the newest back, and removing every block gives
// back the picture exactly.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

// For example, InfoLine(2, "legacy text", image, 25) gives "2: legacy text, offset <image>, length
// 25\n".
std::string InfoLine(int number, const char* kind, std::size_t offset, std::size_t length)
{
    return std::to_string(number) + ": " + kind + ", offset " + std::to_string(offset) + ", length " +
           std::to_string(length) + "\n";
}

TEST_F(CliTest, StackedBlocksAreRetrievedAndRemovedNewestFirst)
{
    const std::size_t image = TinyJpeg().size();
    const std::string payload = "file content\n";
    WriteFile(PathOf("memo.txt"), payload);

    // The first hide puts its block right after the picture, and the second puts its block after
    // that one.
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "older", "--legacy"}, "first1").exitCode, 0);
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--file", PathOf("memo.txt"), "--legacy"}, "second2").exitCode,
              0);

    // text block: n + t + 14; file block: n + m + f + 15
    const std::size_t textLength = 6 + 5 + 14;
    // With "first1" (6), "older" (5), "second2" (7), "memo.txt" (8) and 13 bytes of content, this
    // gives text 6 + 5 + 14 = 25 and file 7 + 8 + 13 + 15 = 43.
    const std::size_t fileLength = 7 + 8 + payload.size() + 15;
    EXPECT_EQ(ReadFile(Carrier()).size(), image + textLength + fileLength);
    const CliRun twoBlocks = RunCli({"info", Carrier()});
    EXPECT_EQ(twoBlocks.exitCode, 0);
    // The newest block comes first as number 1, and its offset is just past the 25-byte text
    // block.
    EXPECT_EQ(twoBlocks.out, InfoLine(1, "legacy file", image + textLength, fileLength) +
                                 InfoLine(2, "legacy text", image, textLength));

    // A folder given with a trailing separator still gets a single one.
    std::filesystem::create_directory(PathOf("out"));
    const CliRun extracted = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out/")}, "second2");
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    EXPECT_EQ(extracted.err,
              "tavrisk-cli: " + Carrier() + ": File successfully extracted to: " + PathOf("out/memo.txt") + "\n");
    EXPECT_EQ(ReadFile(PathOf("out/memo.txt")), payload);

    // The password of the newest block removes only that block, and the older text stays listed.
    const CliRun removed = RunCliWithPassword({"remove", Carrier()}, "second2");
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.out, "");
    EXPECT_EQ(removed.err,
              "tavrisk-cli: " + Carrier() + ": Done!! All hidden text or file has been removed from " + Carrier() + "\n");
    EXPECT_EQ(RunCli({"info", Carrier()}).out, InfoLine(1, "legacy text", image, textLength));

    const CliRun older = RunCliWithPassword({"retrieve", Carrier()}, "first1");
    EXPECT_EQ(older.exitCode, 0) << older.err;
    EXPECT_EQ(older.out, "older");

    ASSERT_EQ(RunCliWithPassword({"remove", Carrier()}, "first1").exitCode, 0);
    // Once both blocks are gone, the carrier is byte for byte the bare picture.
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
    const CliRun none = RunCli({"info", Carrier()});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "no hidden data\n");
    // With no block left, remove fails with exit code 1.
    EXPECT_EQ(RunCliWithPassword({"remove", Carrier()}, "first1").exitCode, 1);
}

TEST_F(CliTest, InfoReadsAnyTypeByteOtherThanTextAsFile)
{
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "abc", "--legacy"}, "pass1").exitCode, 0);
    std::string carrier = ReadFile(Carrier());
    // The first byte after the picture is the block's type byte. Any value but the text one makes
    // info report a file.
    carrier[TinyJpeg().size()] = '7';  // the type byte is stored plain
    WriteFile(Carrier(), carrier);
    // The length is unchanged: "pass1" (5) + "abc" (3) + 14 = 22.
    EXPECT_EQ(RunCli({"info", Carrier()}).out, InfoLine(1, "legacy file", TinyJpeg().size(), 5 + 3 + 14));
}

} // namespace
} // namespace tavrisk::test
