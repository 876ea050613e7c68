// On a terminal the password is asked for with echo off: twice when hiding,
// once to retrieve. A retrieved text gets a final newline on a terminal only.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

TEST_F(CliTest, TerminalPromptHidesTheTypedPassword)
{
    const CliRun hidden = RunCliOnTerminal({"hide", Carrier(), "--text", "on the terminal"},
                                           {{"Password: ", "tty-secret\n"}, {"Confirm password: ", "tty-secret\n"}});
    EXPECT_EQ(hidden.exitCode, 0) << hidden.out;
    EXPECT_EQ(hidden.out.find("tty-secret"), std::string::npos) << hidden.out;
    EXPECT_NE(hidden.out.find("Data has been successfully encrypted and hidden inside the image."), std::string::npos);

    const CliRun retrieved = RunCliOnTerminal({"retrieve", Carrier()}, {{"Password: ", "tty-secret\n"}});
    EXPECT_EQ(retrieved.exitCode, 0) << retrieved.out;
    EXPECT_EQ(retrieved.out.find("tty-secret"), std::string::npos) << retrieved.out;
    // The terminal turns "\n" into "\r\n"; the text had no newline of its own.
    EXPECT_NE(retrieved.out.find("on the terminal\r\n"), std::string::npos) << retrieved.out;
}

TEST_F(CliTest, TerminalConfirmationMismatchIsAUsageError)
{
    const CliRun run = RunCliOnTerminal({"hide", Carrier(), "--text", "t"},
                                        {{"Password: ", "first-one\n"}, {"Confirm password: ", "First-one\n"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.out.find("Password confirmation failed."), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
}

} // namespace
} // namespace tavrisk::test
