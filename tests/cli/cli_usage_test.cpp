// Usage errors end with status 2 before anything is read or written, and
// say so on stderr under the program's name.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

// Replaced by the test's carrier and by a text file holding a zero byte.
constexpr const char* kCarrier = "{carrier}";
constexpr const char* kZeroText = "{zero}";

// One bad invocation: its arguments, the text fed to standard input, and a piece that its stderr
// must contain.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string expectedInMessage;  // empty: any message
};

// Test output names the case, not its bytes.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines CliTest's per-test folder and carrier with a UsageCase parameter.
class CliUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsage, EndsWithStatusTwoAndTouchesNothing)
{
    const UsageCase& c = GetParam();
    std::vector<std::string> args = c.args;
    // Swaps the placeholders for real paths in this test's own folder; every other argument passes
    // through unchanged.
    for (std::string& arg : args) {
        if (arg == kCarrier)
            arg = Carrier();
        else if (arg == kZeroText)
            arg = PathOf("zero.txt");
    }
    // Written for every case, whether used or not; the explicit length of 12 keeps the zero byte
    // between the two words.
    WriteFile(PathOf("zero.txt"), std::string("before\0after", 12));

    // c.input becomes the program's standard input, carrying both the password lines and any data
    // read from "-".
    const CliRun run = RunCli(args, c.input);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // rfind with position 0 can only match at the start, so this checks that stderr begins with
    // the program's name.
    EXPECT_EQ(run.err.rfind("tavrisk-cli: ", 0), 0u) << run.err;
    // An empty expectedInMessage is found at position 0 of any string, so those cases check only
    // the status and the prefix.
    EXPECT_NE(run.err.find(c.expectedInMessage), std::string::npos) << run.err;
    // The carrier must still equal the picture SetUp wrote, showing the usage error left it
    // untouched.
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
}

// The cases cover subcommand and source errors and legacy lengths of 3 and 13 bytes, plus 3 after
// trimming blanks. They also cover the strong minimum of 8, conflicting options, blank or missing
// passwords, no terminal to ask on, and a password that would share standard input with the data.
// The last argument turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(
        UsageCase{"NoSubcommand", {}, "", ""},
        UsageCase{"UnknownSubcommand", {"show", kCarrier}, "", ""},
        UsageCase{"NoCarrier", {"info"}, "", ""},
        UsageCase{"HideWithoutSource", {"hide", kCarrier, "--password-stdin"}, "abcd\n", ""},
        UsageCase{"HideWithTwoSources",
                  {"hide", kCarrier, "--text", "a", "--file", "/etc/hostname", "--password-stdin"}, "abcd\n", ""},
        UsageCase{"PasswordOnCommandLine", {"hide", kCarrier, "--text", "a", "--password", "abcd"}, "", ""},
        UsageCase{"LegacyPasswordThreeBytes", {"hide", kCarrier, "--text", "a", "--legacy", "--password-stdin"},
                  "abc\n", "between 4 and 12"},
        UsageCase{"LegacyPasswordThirteenBytes", {"hide", kCarrier, "--text", "a", "--legacy", "--password-stdin"},
                  "abcdefghijklm\n", "between 4 and 12"},
        UsageCase{"LegacyPasswordShortAfterTrimming",
                  {"hide", kCarrier, "--text", "a", "--legacy", "--password-stdin"}, "   abc   \n",
                  "between 4 and 12"},
        UsageCase{"StrongByDefaultPasswordSevenBytes", {"hide", kCarrier, "--text", "a", "--password-stdin"},
                  "abcdefg\n", "at least 8 characters"},
        UsageCase{"StrongAndLegacyTogether",
                  {"hide", kCarrier, "--text", "a", "--strong", "--legacy", "--password-stdin"}, "abcdefgh\n",
                  "excludes"},
        UsageCase{"BlankPasswordToRetrieve", {"retrieve", kCarrier, "--password-stdin"}, " \t\r\n",
                  "Please enter a password."},
        UsageCase{"NoPasswordLineAtAll", {"remove", kCarrier, "--password-stdin"}, "",
                  "Please enter a password."},
        UsageCase{"HideWithoutTerminalOrPasswordOption", {"hide", kCarrier, "--text", "a"}, "abcdefgh\n",
                  "no terminal to ask for the password on: give it with --password-file, --password-fd or "
                  "--password-stdin"},
        UsageCase{"RetrieveWithoutTerminalOrPasswordOption", {"retrieve", kCarrier}, "abcd\n",
                  "--password-stdin"},
        UsageCase{"TwoPasswordOrigins", {"retrieve", kCarrier, "--password-stdin", "--password-file", "pw"},
                  "abcd\n", "excludes"},
        UsageCase{"NegativePasswordDescriptor", {"remove", kCarrier, "--password-fd", "-1"}, "", "--password-fd"},
        UsageCase{"PasswordStdinWithTextFromStdin", {"hide", kCarrier, "--text-file", "-", "--password-stdin"},
                  "abcdefgh\ntext\n", "The data comes on standard input, so the password cannot"},
        UsageCase{"PasswordFileDashWithFileFromStdin",
                  {"hide", kCarrier, "--file", "-", "--name", "a.bin", "--password-file", "-"}, "abcdefgh\nbytes",
                  "The data comes on standard input, so the password cannot"},
        UsageCase{"PasswordDescriptorZeroWithFileFromStdin",
                  {"hide", kCarrier, "--file", "-", "--name", "a.bin", "--password-fd", "0"}, "abcdefgh\nbytes",
                  "The data comes on standard input, so the password cannot"},
        UsageCase{"FileFromStdinWithoutName", {"hide", kCarrier, "--file", "-"}, "bytes", "--file - needs --name"},
        UsageCase{"NameWithAFolder", {"hide", kCarrier, "--file", "-", "--name", "sub/a.bin"}, "bytes",
                  "--name takes a file name without a folder"},
        UsageCase{"NameWithoutFile", {"hide", kCarrier, "--text", "a", "--name", "a.bin", "--password-stdin"},
                  "abcdefgh\n", "--name"},
        UsageCase{"OutputAndOutputDirTogether",
                  {"retrieve", kCarrier, "-o", "a.txt", "--output-dir", ".", "--password-stdin"}, "abcd\n",
                  "excludes"},
        UsageCase{"EmptyText", {"hide", kCarrier, "--text", "", "--password-stdin"}, "abcd\n", "empty"},
        UsageCase{"TextWithZeroByte", {"hide", kCarrier, "--text-file", kZeroText, "--password-stdin"},
                  "abcd\n", "zero byte"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// typed is fed as one stdin line; exitCode is 0 when the legacy hide should succeed and 2 when it
// should be refused.
struct PasswordLengthCase {
    const char* name;
    std::string typed;
    int exitCode;
};

// Test output names the case, not its bytes.
void PrintTo(const PasswordLengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliNewPasswordLength : public CliTest, public ::testing::WithParamInterface<PasswordLengthCase> {};

TEST_P(CliNewPasswordLength, LegacyAcceptsFourToTwelveBytesAfterTrimming)
{
    const PasswordLengthCase& c = GetParam();
    const CliRun run = RunCli({"hide", Carrier(), "--text", "t", "--legacy", "--password-stdin"}, c.typed + "\n");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // The carrier stays equal to the picture exactly when the run failed, because a successful
    // hide changes it.
    EXPECT_EQ(ReadFile(Carrier()) == TinyJpeg(), c.exitCode != 0);
}

// Trimming strips only the outside: twelve bytes between blanks pass, while "ab cdefghijkl" keeps
// its inner blank and counts 13 bytes.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CliNewPasswordLength,
    ::testing::Values(PasswordLengthCase{"Three", "abc", 2}, PasswordLengthCase{"Four", "abcd", 0},
                      PasswordLengthCase{"Twelve", "abcdefghijkl", 0},
                      PasswordLengthCase{"Thirteen", "abcdefghijklm", 2},
                      PasswordLengthCase{"TwelveInsideBlanks", "    abcdefghijkl    ", 0},
                      PasswordLengthCase{"InnerBlankCounts", "ab cdefghijkl", 2}),
    [](const ::testing::TestParamInfo<PasswordLengthCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, HideHelpTellsTheKindsTheirPasswordsAndTheRiskOfText)
{
    const CliRun run = RunCli({"hide", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Each phrase must appear on standard output; a failure names the missing phrase and shows the
    // whole help.
    for (const char* told : {"process list", "Strong encryption, the default", "8 to 1023 bytes", "--legacy",
                             "4 to 12 bytes", "--name NAME", "- for standard input"})
        EXPECT_NE(run.out.find(told), std::string::npos) << told << "\n" << run.out;
}

TEST_F(CliTest, HelpListsTheSubcommandsAndSucceeds)
{
    const CliRun run = RunCli({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // This is only a substring search, so each subcommand name may appear anywhere in the help.
    for (const char* sub : {"hide", "retrieve", "remove", "info"})
        EXPECT_NE(run.out.find(sub), std::string::npos) << sub;
}

} // namespace
} // namespace tavrisk::test
