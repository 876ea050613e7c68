// Extracting a hidden file: where it goes, and what happens to a file that is
// already there.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tavrisk::test {
namespace {

// Tests for the retrieve subcommand of the tool: where the extracted file lands and how an
// existing file at that spot is handled. Each test first hides a file into the fixture's carrier,
// then runs retrieve with the same password and checks the exit code, the exact stderr line and
// the bytes on disk. The success report goes to stderr, while stdout stays empty. A target that
// already exists is left untouched unless --overwrite is given. With no --output-dir, or with a
// relative one, the target is resolved against the folder the tool runs in.
class CliExtract : public CliTest {
protected:
    // Stores content as plan.pdf, hides it into the carrier with password "pw1234", and creates
    // the empty "out" folder that the retrieve runs below write into or run from.
    void HideFile(const std::string& content)
    {
        WriteFile(PathOf("plan.pdf"), content);
        ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--file", PathOf("plan.pdf"), "--legacy"}, "pw1234").exitCode,
                  0);
        std::filesystem::create_directory(PathOf("out"));
    }
};

TEST_F(CliExtract, ExistingTargetIsKeptUnlessOverwriteIsGiven)
{
    HideFile("hidden version");
    const std::string target = PathOf("out/plan.pdf");
    WriteFile(target, "existing version");
    // Snapshot of the carrier, so the test can show that a successful retrieve leaves the carrier
    // byte for byte as it was.
    const std::string carrier = ReadFile(Carrier());

    const CliRun refused = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out")}, "pw1234");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "tavrisk-cli: " + target + ": File exists. Use --overwrite to replace it\n");
    EXPECT_EQ(ReadFile(target), "existing version");

    const CliRun replaced =
        RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out"), "--overwrite"}, "pw1234");
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "");
    EXPECT_EQ(replaced.err, "tavrisk-cli: " + Carrier() + ": File successfully extracted to: " + target + "\n");
    EXPECT_EQ(ReadFile(target), "hidden version");
    EXPECT_EQ(ReadFile(Carrier()), carrier);
}

TEST_F(CliExtract, WithoutOutputDirTheFileGoesIntoTheCurrentFolder)
{
    HideFile("content");
    // The third argument is the folder the tool runs in; the expected path shows that the file
    // lands there.
    const CliRun run = RunCliWithPassword({"retrieve", Carrier()}, "pw1234", PathOf("out"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "tavrisk-cli: " + Carrier() + ": File successfully extracted to: " + PathOf("out/plan.pdf") +
                           "\n");
    EXPECT_EQ(ReadFile(PathOf("out/plan.pdf")), "content");
}

TEST_F(CliExtract, RelativeOutputDirIsTakenFromTheCurrentFolder)
{
    HideFile("content");
    // The relative "out" only reaches PathOf("out") because the tool runs in Folder().
    const CliRun run = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", "out"}, "pw1234", Folder());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(PathOf("out/plan.pdf")), "content");
}

TEST_F(CliExtract, MissingOutputDirNamesItsPath)
{
    HideFile("content");
    const CliRun run = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("absent")}, "pw1234");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tavrisk-cli: " + PathOf("absent") + ": Cannot open: No such file or directory\n");
}

TEST_F(CliExtract, RelativeFileToHideKeepsItsName)
{
    WriteFile(PathOf("notes.md"), "# notes\n");
    // Both names are relative to Folder(); the retrieve below reads Carrier(), so picture.jpg
    // there must be that carrier.
    const CliRun hidden = RunCliWithPassword({"hide", "picture.jpg", "--file", "notes.md"}, "pw123456", Folder());
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err;
    std::filesystem::create_directory(PathOf("out"));

    const CliRun run = RunCliWithPassword({"retrieve", Carrier(), "--output-dir", PathOf("out")}, "pw123456");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The stored name is just notes.md, taken as given, and it is rebuilt under the output folder.
    EXPECT_EQ(run.err, "tavrisk-cli: " + Carrier() + ": File successfully extracted to: " + PathOf("out/notes.md") +
                           "\n");
    EXPECT_EQ(ReadFile(PathOf("out/notes.md")), "# notes\n");
}

} // namespace
} // namespace tavrisk::test
