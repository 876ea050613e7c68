// Hide a text or a file, from a path or from standard input, in either kind
// of block, then retrieve it: what comes back is byte for byte what went in,
// and the picture's own bytes are untouched.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

// Each value picks how the switch below hands the payload to hide: inline with --text, with
// --text-file from a path or from "-" (standard input), or with --file from a path or from "-"
// plus --name.
enum class Source { Text, TextFile, TextFromStdin, File, FileFromStdin };

// name is both the gtest instance name and what PrintTo shows. legacy adds --legacy to hide, so
// info must report "legacy" rather than "strong".
struct RoundTripCase {
    const char* name;
    Source source;
    std::string payload;
    bool legacy = false;
};

// Test output names the case, not its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives fixed bytes that take every value, NUL included. For example, i = 7 gives 7 * 131 + 1 =
// 918, and 918 & 0xFF = 150.
std::string BinaryPayload(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

class CliRoundTrip : public CliTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CliRoundTrip, RetrievesExactlyWhatWasHidden)
{
    const RoundTripCase& c = GetParam();
    std::vector<std::string> hide = {"hide", Carrier(), "--password-file", PathOf("password")};
    // Hide reads the password from this file, while retrieve gets "secret77" through
    // --password-stdin, so both ways of giving it must end up with the same password.
    WriteFile(PathOf("password"), "secret77\n");
    if (c.legacy)
        hide.push_back("--legacy");
    std::string input;
    switch (c.source) {
    case Source::Text:
        hide.insert(hide.end(), {"--text", c.payload});
        break;
    case Source::TextFile:
        WriteFile(PathOf("notes.txt"), c.payload);
        hide.insert(hide.end(), {"--text-file", PathOf("notes.txt")});
        break;
    case Source::TextFromStdin:
        hide.insert(hide.end(), {"--text-file", "-"});
        input = c.payload;
        break;
    case Source::File:
        WriteFile(PathOf("report.bin"), c.payload);
        hide.insert(hide.end(), {"--file", PathOf("report.bin")});
        break;
    case Source::FileFromStdin:
        hide.insert(hide.end(), {"--file", "-", "--name", "report.bin"});
        input = c.payload;
        break;
    }
    // input stays empty for the path-based sources, and the child's standard input then ends at
    // once.
    const CliRun hidden = RunCli(hide, input);
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err;
    EXPECT_EQ(hidden.out, "");
    EXPECT_EQ(hidden.err,
              "tavrisk-cli: " + Carrier() + ": Data has been successfully encrypted and hidden inside the image.\n");
    // Hide only appends, so the carrier still begins with the untouched picture.
    EXPECT_EQ(ReadFile(Carrier()).substr(0, TinyJpeg().size()), TinyJpeg());
    const std::string kind = RunCli({"info", Carrier()}).out;
    // Info lines start "1: ", so the kind word of the newest block sits at offset 3.
    EXPECT_EQ(kind.find(c.legacy ? "legacy" : "strong"), 3u) << kind;
    // Kept so the end of the test can show that retrieve leaves the carrier unchanged.
    const std::string carrierAfterHide = ReadFile(Carrier());

    std::filesystem::create_directory(PathOf("out"));
    const CliRun retrieved =
        RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out")}, "secret77");
    ASSERT_EQ(retrieved.exitCode, 0) << retrieved.err;
    // Both file sources store the name report.bin (FileFromStdin through --name), so the file is
    // extracted under the same name.
    if (c.source == Source::File || c.source == Source::FileFromStdin) {
        EXPECT_EQ(retrieved.out, "");
        EXPECT_EQ(retrieved.err, "tavrisk-cli: " + Carrier() + ": File successfully extracted to: " +
                                     PathOf("out/report.bin") + "\n");
        EXPECT_EQ(ReadFile(PathOf("out/report.bin")), c.payload);
    } else {
        // Standard output is a pipe here: no newline may be added.
        EXPECT_EQ(retrieved.out, c.payload);
        EXPECT_EQ(retrieved.err, "");
    }
    EXPECT_EQ(ReadFile(Carrier()), carrierAfterHide);
}

// The lambda names each instance after RoundTripCase::name, so failures show the case and not the
// payload bytes.
INSTANTIATE_TEST_SUITE_P(
    Sources, CliRoundTrip,
    ::testing::Values(
        RoundTripCase{"TextWithoutNewline", Source::Text, "Meet me at noon"},
        RoundTripCase{"TextWithNewlinesLegacy", Source::Text, "line one\nline two\n", true},
        RoundTripCase{"TextFileKeepsSurroundingWhiteSpace", Source::TextFile, "  first\r\n\tsecond\n\n"},
        RoundTripCase{"TextFileHighBytesLegacy", Source::TextFile, "caf\xC3\xA9 \xFF\x80", true},
        RoundTripCase{"TextFromStdin", Source::TextFromStdin, "piped\nin\n"},
        RoundTripCase{"BinaryFile", Source::File, BinaryPayload(300000)},
        RoundTripCase{"EmptyFileLegacy", Source::File, "", true},
        // Past a strong chunk (1 MiB) and past the copying buffer.
        RoundTripCase{"FileFromStdin", Source::FileFromStdin, BinaryPayload(2500000)},
        RoundTripCase{"FileFromStdinLegacy", Source::FileFromStdin, BinaryPayload(2500000), true},
        RoundTripCase{"EmptyFileFromStdin", Source::FileFromStdin, ""}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, PasswordIsTrimmedLikeTheDialogs)
{
    // Hide trims " \t pass word \r\n" to "pass word": the space inside is kept.
    ASSERT_EQ(RunCli({"hide", Carrier(), "--text", "x y", "--password-stdin"}, " \t pass word \r\n").exitCode, 0);
    const CliRun exact = RunCliWithPassword({"retrieve", Carrier()}, "pass word");
    EXPECT_EQ(exact.exitCode, 0) << exact.err;
    EXPECT_EQ(exact.out, "x y");
    // The vertical tab, form feed and trailing spaces are trimmed too, so this retrieves the same
    // block.
    const CliRun padded = RunCliWithPassword({"retrieve", Carrier()}, "\v\fpass word  ");
    EXPECT_EQ(padded.exitCode, 0) << padded.err;
    EXPECT_EQ(padded.out, "x y");
}

TEST_F(CliTest, PasswordIsCaseSensitive)
{
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "t", "--legacy"}, "Secret").exitCode, 0);
    // A password that differs only in case is a wrong password: exit code 1.
    EXPECT_EQ(RunCliWithPassword({"retrieve", Carrier()}, "secret").exitCode, 1);
}

} // namespace
} // namespace tavrisk::test
