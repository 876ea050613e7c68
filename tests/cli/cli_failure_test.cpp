// Failures end with status 1, say why on stderr, and leave the carrier byte
// for byte as it was.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

// Failure cases of the tool, each ending with status 1, one message on stderr and the carrier
// unchanged. Parameterised cases show that a carrier holding no data and a wrong password give
// exactly the same output. Fixed cases cover an older password after a newer block, missing
// inputs, an unbounded text source under a memory limit, and a folder given as the carrier.
// kInvalid is the shared tail of the locked message, following "tavrisk-cli: " and the carrier
// path.
const std::string kInvalid = ": Invalid password or no hidden data found. Please try again.\n";

// One parameterised case: the subcommand to run, and whether anything was hidden before the wrong
// password is tried.
struct LockedCase {
    const char* name;
    const char* subcommand;
    bool hideFirst;  // false: the carrier holds no data at all
};

// Test output names the case, not its bytes.
void PrintTo(const LockedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliLocked : public CliTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(CliLocked, NoDataAndWrongPasswordReadTheSame)
{
    const LockedCase& c = GetParam();
    // Hides under "right1", so the later "wrong1" meets real data rather than an empty carrier.
    if (c.hideFirst) {
        ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "private", "--legacy"}, "right1").exitCode, 0);
    }
    const std::string before = ReadFile(Carrier());

    const CliRun run = RunCliWithPassword({c.subcommand, Carrier()}, "wrong1");
    EXPECT_EQ(run.exitCode, 1);
    // The text is the same in all four cases, so the output never tells "no data" apart from
    // "wrong password".
    EXPECT_EQ(run.err, "tavrisk-cli: " + Carrier() + kInvalid);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(Carrier()), before);
}

// The name generator turns each case's name field into the test name; gtest requires these names
// to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliLocked,
    ::testing::Values(LockedCase{"RetrieveNoData", "retrieve", false},
                      LockedCase{"RetrieveWrongPassword", "retrieve", true},
                      LockedCase{"RemoveNoData", "remove", false},
                      LockedCase{"RemoveWrongPassword", "remove", true}),
    [](const ::testing::TestParamInfo<LockedCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, OlderBlockPasswordIsRefusedWhileANewerBlockIsLast)
{
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "old", "--legacy"}, "older1").exitCode, 0);
    // The second hide adds a newer block on top of the old one; retrieving with the older block's
    // password is then expected to fail like a wrong password.
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "new", "--legacy"}, "newer1").exitCode, 0);
    const CliRun run = RunCliWithPassword({"retrieve", Carrier()}, "older1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tavrisk-cli: " + Carrier() + kInvalid);
}

TEST_F(CliTest, MissingCarrierNamesThePathAndTheReason)
{
    const std::string missing = PathOf("nowhere/picture.jpg");
    const std::vector<std::vector<std::string>> commands = {
        {"hide", missing, "--text", "t", "--password-stdin"},
        {"retrieve", missing, "--password-stdin"},
        {"remove", missing, "--password-stdin"},
        {"info", missing},
    };
    // Every command reads the same stdin "abcdefgh\n"; info is given no password flag, so it
    // ignores that input.
    for (const auto& args : commands) {
        const CliRun run = RunCli(args, "abcdefgh\n");
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "tavrisk-cli: " + missing + ": Cannot open: No such file or directory\n") << args[0];
        // The failed command must not create the missing carrier or its folder.
        EXPECT_FALSE(Exists(missing));
    }
}

TEST_F(CliTest, MissingFileToHideNamesItsPathAndLeavesTheCarrier)
{
    const std::string missing = PathOf("absent.doc");
    const CliRun run = RunCliWithPassword({"hide", Carrier(), "--file", missing}, "abcdefgh");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tavrisk-cli: " + missing + ": Cannot open: No such file or directory\n");
    // The carrier still matches TinyJpeg(), the content the fixture starts it with.
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
}

TEST_F(CliTest, MissingTextFileNamesItsPath)
{
    const std::string missing = PathOf("absent.txt");
    const CliRun run = RunCliWithPassword({"hide", Carrier(), "--text-file", missing}, "abcdefgh");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tavrisk-cli: " + missing + ": Cannot open: No such file or directory\n");
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
}

TEST_F(CliTest, EndlessTextFileRunsOutOfMemoryCleanly)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#else
    // /dev/zero never ends: the text outgrows the memory allowed, and the tool
    // says so and exits instead of aborting.
    const CliRun run =
        RunCli({"hide", Carrier(), "--text-file", "/dev/zero", "--password-stdin"}, "abcd\n", {}, std::size_t{256} << 20);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("running low on memory"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
#endif
}

TEST_F(CliTest, FolderAsCarrierIsRefused)
{
    // Folder() is a directory, so it is refused before any hiding is tried.
    const CliRun run = RunCliWithPassword({"hide", Folder(), "--text", "t"}, "abcdefgh");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tavrisk-cli: " + Folder() + ": Not a regular file\n");
}

} // namespace
} // namespace tavrisk::test
