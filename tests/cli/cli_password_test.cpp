// Where the password comes from: the controlling terminal (/dev/tty) even
// while standard input carries the data, the first line of a file or of an
// open file descriptor, or standard input; and a source that cannot be read
// is named.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

TEST_F(CliTest, PasswordIsAskedOnTheTerminalWhileStandardInputCarriesTheData)
{
    CliOptions hideOptions;
    hideOptions.input = "text from a pipe\n";
    // Each pair is a prompt the terminal shows and the line typed in reply; hide asks twice, so
    // both a password and its confirmation are answered.
    hideOptions.terminalReplies = {{"Password: ", "tty-secret\n"}, {"Confirm password: ", "tty-secret\n"}};
    // With "--text-file -" standard input carries the text itself, so the password can only come
    // from the controlling terminal.
    const CliRun hidden = RunCli({"hide", Carrier(), "--text-file", "-"}, hideOptions);
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err << hidden.terminal;
    EXPECT_NE(hidden.terminal.find("Password: "), std::string::npos) << hidden.terminal;
    EXPECT_NE(hidden.terminal.find("Confirm password: "), std::string::npos) << hidden.terminal;
    // The reply is typed without echo: the prompts appear on the terminal but the password never
    // does.
    EXPECT_EQ(hidden.terminal.find("tty-secret"), std::string::npos) << hidden.terminal;
    EXPECT_EQ(hidden.out, "");
    // Standard output stays empty and the success message goes to standard error.
    EXPECT_EQ(hidden.err,
              "tavrisk-cli: " + Carrier() + ": Data has been successfully encrypted and hidden inside the image.\n");

    // Standard output a pipe, standard input empty: the prompt still reaches the user.
    CliOptions retrieveOptions;
    retrieveOptions.terminalReplies = {{"Password: ", "tty-secret\n"}};
    const CliRun retrieved = RunCli({"retrieve", Carrier()}, retrieveOptions);
    ASSERT_EQ(retrieved.exitCode, 0) << retrieved.err << retrieved.terminal;
    // The line feed that ended the piped input is part of the stored text and comes back with it.
    EXPECT_EQ(retrieved.out, "text from a pipe\n");
    EXPECT_EQ(retrieved.err, "");
    EXPECT_EQ(retrieved.terminal.find("tty-secret"), std::string::npos) << retrieved.terminal;
}

TEST_F(CliTest, PasswordIsTheFirstLineOfAFileOrADescriptor)
{
    WriteFile(PathOf("password"), "first-line\nsecond-line\n");
    // Only "first-line" becomes the password; the rest of the file is ignored.
    ASSERT_EQ(RunCli({"hide", Carrier(), "--text", "kept", "--password-file", PathOf("password")}).exitCode, 0);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        CliOptions options;
        int exitCode;
    };
    CliOptions onDescriptor;
    onDescriptor.descriptor3 = "first-line\nanything\n";
    CliOptions secondLine;
    // The descriptor's first line is "second-line", a wrong password, so this case expects
    // failure.
    secondLine.descriptor3 = "second-line\n";
    CliOptions onStdin;
    // No trailing line feed here: a first line that ends at end of input still counts.
    onStdin.input = "first-line";
    const Case cases[] = {
        {"file", {"--password-file", PathOf("password")}, {}, 0},
        {"descriptor", {"--password-fd", "3"}, onDescriptor, 0},
        {"pipe opened as a file", {"--password-file", "/dev/fd/3"}, onDescriptor, 0},
        {"standard input as -", {"--password-file", "-"}, onStdin, 0},
        {"only the first line counts", {"--password-fd", "3"}, secondLine, 1},
    };
    // Each case retrieves with the same carrier and only the password source changes; success
    // prints the hidden text "kept", failure prints nothing.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"retrieve", Carrier()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, c.exitCode == 0 ? "kept" : "") << c.what;
    }
}

TEST_F(CliTest, PasswordSourceThatCannotBeReadIsNamed)
{
    const std::string missing = PathOf("no-password");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string told;
    } cases[] = {
        {{"--password-file", missing}, 1, missing + ": Cannot read the password: No such file or directory"},
        {{"--password-file", Folder()}, 1, Folder() + ": Cannot read the password: Is a directory"},
        {{"--password-fd", "7"}, 1, "file descriptor 7: Cannot read the password: Bad file descriptor"},
        // Endless and without a line feed: refused without reading it all.
        {{"--password-file", "/dev/zero"}, 2, "/dev/zero: The first line is longer than any password"},
    };
    // A missing file, a folder, a closed descriptor and an endless stream each fail before remove
    // touches the carrier; /dev/zero expects exit code 2, the others 1.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"remove", Carrier()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.told;
        // Each message names the source: its path, or "file descriptor N" for --password-fd.
        EXPECT_EQ(run.err, "tavrisk-cli: " + c.told + "\n");
    }
    // Nothing was hidden in this test, so the carrier must still be the bare picture.
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
}

} // namespace
} // namespace tavrisk::test
