// The strong kind, written by hide unless --legacy is given: its password
// rule, a strong text and file that come back only under their password, and
// info telling strong blocks from legacy ones.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {


TEST_F(CliTest, StrongPasswordRule)
{
    for (const std::string& password : {std::string("seven77"), std::string(1024, 'p')}) {
        for (const bool byDefault : {true, false}) {
            std::vector<std::string> args = {"hide", Carrier(), "--text", "x"};
            if (!byDefault)
                args.push_back("--strong");
            const CliRun run = RunCliWithPassword(args, password);
            EXPECT_EQ(run.exitCode, 2) << password.size();
            EXPECT_EQ(run.err, "tavrisk-cli: Please enter a password of at least 8 characters for strong encryption "
                               "(at most 1023 bytes)\n");
        }
    }
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
    // Eight and 1023 bytes after trimming pass; a legacy hide still takes at most 12.
    EXPECT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "x"}, "  eight888  ").exitCode, 0);
    EXPECT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "x"}, std::string(1023, 'p')).exitCode, 0);
    EXPECT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "x", "--legacy"}, "thirteen13131").exitCode, 2);
}

TEST_F(CliTest, StrongTextAndFileRoundTripAndInfo)
{
    const std::size_t image = TinyJpeg().size();
    WriteFile(PathOf("memo.txt"), "file content\n");
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "older", "--legacy"}, "first1").exitCode, 0);
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--file", PathOf("memo.txt"), "--strong"}, "strong file pw")
                  .exitCode,
              0);
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "secret plan"}, "strong text pw").exitCode,
              0);

    // header 51, kind 1, text 11, one chunk's 17, trailer 12; the file block
    // has the kind, m = 8, the name and 13 bytes of content.
    const std::size_t textBlock = 51 + 1 + 11 + 17 + 12;
    const std::size_t fileBlock = 51 + 2 + 8 + 13 + 17 + 12;
    const std::size_t legacyBlock = 6 + 5 + 14;
    const CliRun info = RunCli({"info", Carrier()});
    EXPECT_EQ(info.exitCode, 0);
    const std::string strongKind = "strong (text or file: only the password tells)";
    EXPECT_EQ(info.out,
              "1: " + strongKind + ", offset " + std::to_string(image + legacyBlock + fileBlock) + ", length " +
                  std::to_string(textBlock) + "\n" + "2: " + strongKind + ", offset " +
                  std::to_string(image + legacyBlock) + ", length " + std::to_string(fileBlock) + "\n" +
                  "3: legacy text, offset " + std::to_string(image) + ", length " + std::to_string(legacyBlock) +
                  "\n");
    const std::string before = ReadFile(Carrier());
    EXPECT_EQ(before.find("secret plan"), std::string::npos);

    // Wrong passwords and the password of another block say the one thing.
    for (const char* wrong : {"strong text p", "strong file pw", "first1"}) {
        const CliRun run = RunCliWithPassword({"retrieve", Carrier()}, wrong);
        EXPECT_EQ(run.exitCode, 1) << wrong;
        EXPECT_EQ(run.err, "tavrisk-cli: " + Carrier() + ": Invalid password or no hidden data found. Please try again.\n")
            << wrong;
        EXPECT_EQ(RunCliWithPassword({"remove", Carrier()}, wrong).exitCode, 1) << wrong;
    }
    EXPECT_EQ(ReadFile(Carrier()), before);

    const CliRun text = RunCliWithPassword({"retrieve", Carrier()}, "strong text pw");
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "secret plan");
    ASSERT_EQ(RunCliWithPassword({"remove", Carrier()}, "strong text pw").exitCode, 0);

    std::filesystem::create_directory(PathOf("out"));
    const CliRun file = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out")}, "strong file pw");
    ASSERT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(ReadFile(PathOf("out/memo.txt")), "file content\n");
    ASSERT_EQ(RunCliWithPassword({"remove", Carrier()}, "strong file pw").exitCode, 0);
    EXPECT_EQ(RunCli({"info", Carrier()}).out,
              "1: legacy text, offset " + std::to_string(image) + ", length " + std::to_string(legacyBlock) + "\n");
}

} // namespace
} // namespace tavrisk::test
