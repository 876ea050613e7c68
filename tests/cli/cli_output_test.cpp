// What the tool prints: standard output carries only data, and when it
// cannot be written that is a failure with its reason; nothing that came from
// a carrier can drive the terminal (escape sequences in stored names and
// texts are shown escaped).

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include "core/block_format.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tavrisk::test {
namespace {

// An OSC 52 clipboard write, as a hostile stored name could carry it.
const std::string kOsc52 = "\x1b]52;c;SGVsbG8=\x07";

void AppendBlock(const std::string& carrier, const std::vector<std::uint8_t>& block)
{
    WriteFile(carrier, ReadFile(carrier) + std::string(block.begin(), block.end()));
}

// Standard output on a full disk: the commands whose data goes there fail
// with the reason; those that only tell what they did succeed, since what
// they tell goes to standard error.
TEST_F(CliTest, OnlyDataGoesToStandardOutput)
{
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "some text", "--legacy"}, "textpw").exitCode, 0);
    const std::string withText = ReadFile(Carrier());
    WriteFile(PathOf("memo.txt"), "memo");
    const std::string second = PathOf("second.jpg");
    WriteFile(second, TinyJpeg());
    ASSERT_EQ(RunCliWithPassword({"hide", second, "--file", PathOf("memo.txt"), "--legacy"}, "filepw").exitCode, 0);
    std::filesystem::create_directory(PathOf("out"));

    struct Case {
        std::vector<std::string> args;
        std::string input;
        bool writesData;
    } cases[] = {
        {{"info", Carrier()}, "", true},
        {{"info", Carrier(), "--json"}, "", true},
        {{"--help"}, "", true},
        {{"retrieve", Carrier(), "--password-stdin"}, "textpw\n", true},
        {{"retrieve", second, "-o", "-", "--password-stdin"}, "filepw\n", true},
        {{"retrieve", second, "--output-dir", PathOf("out"), "--password-stdin"}, "filepw\n", false},
        {{"hide", Carrier(), "--text", "more", "--legacy", "--password-stdin"}, "morepw\n", false},
        {{"remove", Carrier(), "--password-stdin"}, "morepw\n", false},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCliWithStdout("/dev/full", c.args, c.input);
        if (c.writesData) {
            EXPECT_EQ(run.exitCode, 1) << c.args[0] << ": " << run.err;
            EXPECT_EQ(run.err, "tavrisk-cli: Cannot write to standard output: No space left on device\n") << c.args[0];
        } else {
            EXPECT_EQ(run.exitCode, 0) << c.args[0] << ": " << run.err;
            EXPECT_EQ(run.err.rfind("tavrisk-cli: ", 0), 0u) << c.args[0] << ": " << run.err;
        }
    }
    // What the commands did stays done: the hide and the remove both ran.
    EXPECT_EQ(ReadFile(Carrier()), withText);
    EXPECT_EQ(ReadFile(PathOf("out/memo.txt")), "memo");
}

// The issue's own case: the newest block is a file, standard output is
// redirected to a file, and that file stays empty.
TEST_F(CliTest, ExtractingAFileWritesNothingToStandardOutput)
{
    WriteFile(PathOf("memo.txt"), "memo");
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--file", PathOf("memo.txt"), "--legacy"}, "filepw").exitCode, 0);
    std::filesystem::create_directory(PathOf("out"));
    const CliRun run = RunCliWithStdout(PathOf("notes.txt"),
                                        {"retrieve", Carrier(), "--output-dir", PathOf("out"), "--password-stdin"},
                                        "filepw\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(PathOf("notes.txt")), "");
    EXPECT_EQ(ReadFile(PathOf("out/memo.txt")), "memo");
}

TEST_F(CliTest, StoredNameWithControlCharactersCannotDriveTheTerminal)
{
    AppendBlock(Carrier(), core::BuildFileBlock("abcd", "notes.txt" + kOsc52, std::vector<std::uint8_t>{'h', 'i'}));
    std::filesystem::create_directory(PathOf("out"));
    const CliRun run = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out")}, "abcd");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string written = "notes.txt_]52;c;SGVsbG8=_";
    EXPECT_EQ(run.err, "tavrisk-cli: " + Carrier() + ": File successfully extracted to: " + PathOf("out/" + written) +
                           "\n");
    EXPECT_EQ(ReadFile(PathOf("out/" + written)), "hi");

    // Printed again when it exists: the message names it, still without a control byte.
    const CliRun again = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out")}, "abcd");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err.find('\x1b'), std::string::npos) << again.err;
    EXPECT_NE(again.err.find(written), std::string::npos) << again.err;
}

TEST_F(CliTest, RetrievedTextIsEscapedOnATerminalAndExactInAPipe)
{
    const std::string text = "line one\r\n\tline two " + kOsc52 + " \xc2\x9b" + "2J \xff over\rwritten";
    AppendBlock(Carrier(), core::BuildTextBlock("abcd", text));

    const CliRun piped = RunCliWithPassword({"retrieve", Carrier()}, "abcd");
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, text);

    const CliRun shown = RunCliOnTerminal({"retrieve", Carrier()}, {{"Password: ", "abcd\n"}});
    EXPECT_EQ(shown.exitCode, 0) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x07'), std::string::npos) << shown.out;
    // The terminal turns each \n into \r\n; tabs and a Windows line end stay,
    // a lone carriage return does not.
    EXPECT_NE(shown.out.find("line one\r\r\n\tline two \\x1B]52;c;SGVsbG8=\\x07 \\u009B2J \\xFF over\\x0Dwritten"),
              std::string::npos)
        << shown.out;
}

// A text longer than the pieces it is read and shown in: a character and a
// Windows line end that fall across a piece's end are shown as they are.
TEST_F(CliTest, LongTextShownOnATerminalKeepsWhatFallsAcrossPieces)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    std::string text(2 * kMiB + 8, 'a');
    text.replace(kMiB - 1, 2, "\r\n");       // CR LF across the first piece's end
    text.replace(2 * kMiB - 1, 2, "\xC3\xA9"); // é across the second's
    AppendBlock(Carrier(), core::BuildTextBlock("abcd", text));

    const CliRun shown = RunCliOnTerminal({"retrieve", Carrier()}, {{"Password: ", "abcd\n"}});
    ASSERT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("a\xC3\xA9" "a"), std::string::npos);
    EXPECT_NE(shown.out.find("a\r\r\na"), std::string::npos); // the terminal makes \n \r\n
    EXPECT_EQ(shown.out.find("\\x"), std::string::npos);
}

// Two million blocks of 14 bytes (a 28 MB picture): the listing is printed as
// it is found, so it fits in less memory than the list alone would take.
TEST_F(CliTest, InfoOnMillionsOfTinyBlocksRunsInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#else
    constexpr std::size_t kBlocks = 2'000'000;
    const std::string tiny("\x31\x00\x06\x00\x00\x00vemra100", 14);
    std::string picture = TinyJpeg();
    const std::size_t image = picture.size();
    picture.reserve(image + kBlocks * tiny.size());
    for (std::size_t i = 0; i < kBlocks; ++i)
        picture += tiny;
    WriteFile(Carrier(), picture);
    picture.clear();
    picture.shrink_to_fit();

    const std::string listing = PathOf("listing.txt");
    const CliRun run = RunCliWithStdout(listing, {"info", Carrier()}, {}, std::size_t{32} << 20);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Every line there: "N: legacy text, offset X, length 14", newest first.
    std::uint64_t expectedSize = 0;
    for (std::size_t n = 1; n <= kBlocks; ++n)
        expectedSize += std::to_string(n).size() + std::to_string(image + (kBlocks - n) * 14).size() +
                        std::string(": legacy text, offset , length 14\n").size();
    EXPECT_EQ(std::filesystem::file_size(listing), expectedSize);
    const std::string last = "\n" + std::to_string(kBlocks) + ": legacy text, offset " + std::to_string(image) +
                             ", length 14\n";
    const std::string output = ReadFile(listing);
    EXPECT_EQ(output.substr(0, 2), "1:");
    EXPECT_EQ(output.substr(output.size() - last.size()), last);
#endif
}

TEST_F(CliTest, OutputFolderThatIsAFileIsNotAFolder)
{
    WriteFile(PathOf("memo.txt"), "memo");
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--file", PathOf("memo.txt"), "--legacy"}, "abcd").exitCode, 0);
    WriteFile(PathOf("plain.txt"), "plain");
    const CliRun run = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("plain.txt")}, "abcd");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tavrisk-cli: " + PathOf("plain.txt") + ": Not a folder\n");
    EXPECT_EQ(ReadFile(PathOf("plain.txt")), "plain");
}

} // namespace
} // namespace tavrisk::test
