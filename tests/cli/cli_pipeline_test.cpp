// tavrisk-cli in pipes and scripts: a file hidden from standard input (copied
// aside in bounded memory unless it is a file already), retrieve -o to a
// file or to standard output, and -q keeping only the errors.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace tavrisk::test {
namespace {

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 11);
    return bytes;
}

std::string Told(const std::string& carrier, const std::string& text)
{
    return "tavrisk-cli: " + carrier + ": " + text + "\n";
}

class CliPipeline : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteFile(PathOf("password"), "pipe-pass\n");
    }
    // hide with the password from a file, so standard input is free for data.
    CliRun Hide(std::vector<std::string> args, CliOptions options = {})
    {
        args.insert(args.begin(), {"hide", Carrier(), "--password-file", PathOf("password")});
        return RunCli(args, options);
    }
    CliRun Retrieve(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"retrieve", Carrier(), "--password-file", PathOf("password")});
        return RunCli(args, CliOptions{});
    }
};

TEST_F(CliPipeline, FileFromStandardInputIsStoredUnderItsName)
{
    const std::string payload = Pattern(1500000);
    WriteFile(PathOf("payload.bin"), payload);
    std::filesystem::create_directory(PathOf("tmp"));
    // From a pipe, copied aside in TMPDIR, and nothing left there after.
    CliOptions piped;
    piped.input = payload;
    piped.environment = {{"TMPDIR", PathOf("tmp")}};
    const CliRun fromPipe = Hide({"--file", "-", "--name", "from-pipe.bin"}, piped);
    ASSERT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
    EXPECT_TRUE(std::filesystem::is_empty(PathOf("tmp")));
    std::filesystem::create_directory(PathOf("out"));
    const CliRun first = Retrieve({"--output-dir", PathOf("out")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(ReadFile(PathOf("out/from-pipe.bin")), payload);

    // Redirected from a file, read where it is: even a TMPDIR that does not
    // exist is never needed.
    CliOptions redirected;
    redirected.stdinPath = PathOf("payload.bin");
    redirected.environment = {{"TMPDIR", PathOf("nowhere")}};
    const CliRun fromFile = Hide({"--file", "-", "--name", "from-file.bin", "--legacy"}, redirected);
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    const CliRun second = Retrieve({"--output-dir", PathOf("out")});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(ReadFile(PathOf("out/from-file.bin")), payload);

    // A file given by its path may be stored under another name too.
    ASSERT_EQ(Hide({"--file", PathOf("payload.bin"), "--name", "renamed.bin", "--legacy"}).exitCode, 0);
    ASSERT_EQ(Retrieve({"--output-dir", PathOf("out")}).exitCode, 0);
    EXPECT_EQ(ReadFile(PathOf("out/renamed.bin")), payload);
}

TEST_F(CliPipeline, StandardInputThatCannotBeCopiedAsideIsRefusedNamingTheFolder)
{
    CliOptions options;
    options.input = "bytes";
    options.environment = {{"TMPDIR", PathOf("nowhere")}};
    const CliRun run = Hide({"--file", "-", "--name", "a.bin"}, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, Told(PathOf("nowhere"), "Cannot copy standard input here: No such file or directory. Set "
                                               "TMPDIR to another folder, or give the file by its path"));
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());
}

// 64 MiB from a pipe under a 48 MiB address-space limit: the copy and the
// hide both go in bounded buffers.
TEST_F(CliPipeline, FileFromStandardInputTakesBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#else
    const std::string payload = Pattern(std::size_t{64} << 20);
    CliOptions options;
    options.input = payload;
    options.addressSpaceLimit = std::size_t{48} << 20;
    options.environment = {{"TMPDIR", Folder()}};
    const CliRun run = Hide({"--file", "-", "--name", "large.bin", "--legacy"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::filesystem::create_directory(PathOf("out"));
    ASSERT_EQ(Retrieve({"--output-dir", PathOf("out")}).exitCode, 0);
    EXPECT_TRUE(ReadFile(PathOf("out/large.bin")) == payload);
#endif
}

TEST_F(CliPipeline, OutputOptionWritesTheTextOrTheFileContentToAFile)
{
    ASSERT_EQ(Hide({"--text", "the text"}).exitCode, 0);
    const std::string target = PathOf("text.out");
    const CliRun text = Retrieve({"-o", target});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, Told(Carrier(), "File successfully extracted to: " + target));
    EXPECT_EQ(ReadFile(target), "the text");

    // A file's content under the name given, not its stored one; an existing
    // file is kept unless --overwrite.
    WriteFile(PathOf("stored-name.bin"), "content");
    ASSERT_EQ(Hide({"--file", PathOf("stored-name.bin"), "--legacy"}).exitCode, 0);
    const CliRun refused = Retrieve({"--output", target});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, Told(target, "File exists. Use --overwrite to replace it"));
    EXPECT_EQ(ReadFile(target), "the text");
    // Relative to the current folder, told as a full path.
    CliOptions inFolder;
    inFolder.workingFolder = Folder();
    const CliRun replaced =
        RunCli({"retrieve", Carrier(), "-o", "text.out", "--overwrite", "--password-file", "password"}, inFolder);
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(replaced.err, Told(Carrier(), "File successfully extracted to: " + target));
    EXPECT_EQ(ReadFile(target), "content");

    // A folder or the carrier itself is no target.
    EXPECT_EQ(Retrieve({"-o", Folder() + "/"}).err, Told(Folder() + "/", "Not a regular file"));
    EXPECT_EQ(Retrieve({"-o", Carrier(), "--overwrite"}).err,
              Told(Carrier(), "This is the carrier itself; choose another place"));
}

TEST_F(CliPipeline, OutputDashStreamsTheContentToStandardOutput)
{
    const std::string payload = Pattern(2500000);
    WriteFile(PathOf("payload.bin"), payload);
    for (const char* kind : {"--strong", "--legacy"}) {
        ASSERT_EQ(Hide({"--file", PathOf("payload.bin"), kind}).exitCode, 0) << kind;
        const CliRun run = Retrieve({"-o", "-"});
        ASSERT_EQ(run.exitCode, 0) << kind << run.err;
        EXPECT_TRUE(run.out == payload) << kind;
        EXPECT_EQ(run.err, "") << kind;
    }
    ASSERT_EQ(Hide({"--text", "as text"}).exitCode, 0);
    EXPECT_EQ(Retrieve({"-o", "-"}).out, "as text");
}

// A strong block altered in its last chunk: the first chunk still opens it,
// but nothing of it reaches standard output or a file.
TEST_F(CliPipeline, DamagedStrongBlockGivesNothingAnywhere)
{
    WriteFile(PathOf("payload.bin"), Pattern(2500000));
    ASSERT_EQ(Hide({"--file", PathOf("payload.bin")}).exitCode, 0);
    std::string carrier = ReadFile(Carrier());
    carrier[carrier.size() - 20] ^= 0x01; // a byte of the last chunk's tag
    WriteFile(Carrier(), carrier);

    const std::string damaged = Told(Carrier(), "The hidden data is damaged or was altered; nothing was written");
    const CliRun streamed = Retrieve({"-o", "-"});
    EXPECT_EQ(streamed.exitCode, 1);
    EXPECT_EQ(streamed.out, "");
    EXPECT_EQ(streamed.err, damaged);
    const CliRun written = Retrieve({"-o", PathOf("out.bin")});
    EXPECT_EQ(written.exitCode, 1);
    EXPECT_EQ(written.err, damaged);
    EXPECT_FALSE(Exists(PathOf("out.bin")));
    EXPECT_EQ(std::vector<std::filesystem::directory_entry>(std::filesystem::directory_iterator(Folder()), {}).size(),
              3u); // the picture, the password and the payload
}

TEST_F(CliPipeline, QuietKeepsOnlyErrors)
{
    WriteFile(PathOf("memo.txt"), "memo");
    std::filesystem::create_directory(PathOf("out"));
    const CliRun hidden = Hide({"--file", PathOf("memo.txt"), "-q"});
    EXPECT_EQ(hidden.exitCode, 0);
    EXPECT_EQ(hidden.err, "");
    const CliRun extracted = Retrieve({"--output-dir", PathOf("out"), "--quiet"});
    EXPECT_EQ(extracted.exitCode, 0);
    EXPECT_EQ(extracted.err, "");
    EXPECT_EQ(ReadFile(PathOf("out/memo.txt")), "memo");
    const CliRun again = Retrieve({"--output-dir", PathOf("out"), "-q"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, Told(PathOf("out/memo.txt"), "File exists. Use --overwrite to replace it"));
    const CliRun removed = RunCli({"remove", Carrier(), "-q", "--password-file", PathOf("password")}, CliOptions{});
    EXPECT_EQ(removed.exitCode, 0);
    EXPECT_EQ(removed.err, "");
    EXPECT_EQ(ReadFile(Carrier()), TinyJpeg());

    // Waiting for another program's lock goes untold; giving up does not.
    const int locked = ::open(Carrier().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);
    const CliRun busy = RunCli({"info", Carrier(), "-q", "--lock-wait", "0.2"});
    ::close(locked);
    EXPECT_EQ(busy.exitCode, 1);
    EXPECT_EQ(busy.err, Told(Carrier(), "Still in use by another program; nothing was changed. Try again once it is done"));
}

} // namespace
} // namespace tavrisk::test
