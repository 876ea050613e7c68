// --version: one line on standard output, the project's version, status 0,
// taken before any subcommand is required.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

TEST_F(CliTest, VersionPrintsTheProjectVersionAndSucceeds)
{
    const CliRun run = RunCli({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("tavrisk-cli ") + TAVRISK_PROJECT_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, HelpOffersVersion)
{
    const CliRun run = RunCli({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
}

} // namespace
} // namespace tavrisk::test
