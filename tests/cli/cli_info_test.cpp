// info over several carriers, as text and as JSON Lines: one listing or one
// object per carrier in the order given, a carrier that cannot be read named
// on stderr without stopping the others, and JSON that an independent reader
// (jq) parses back to the very paths given, whatever bytes they hold.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace tavrisk::test {
namespace {

// jq's reading of the JSON Lines in file: filter's raw output for each line,
// each ended by a zero byte (so paths holding line feeds come back whole).
std::vector<std::string> JqValues(const std::string& file, const std::string& filter)
{
    const std::string command = "jq -j '" + filter + " + \"\\u0000\"' < '" + file + "'";
    std::FILE* jq = ::popen(command.c_str(), "r");
    if (!jq)
        throw std::runtime_error("cannot run jq (./test.sh installs it)");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, jq)) > 0;)
        out.append(buffer, got);
    EXPECT_EQ(::pclose(jq), 0) << "jq refused the output of info --json";
    std::vector<std::string> values;
    std::istringstream split(out);
    for (std::string value; std::getline(split, value, '\0');)
        values.push_back(value);
    return values;
}

TEST_F(CliTest, InfoListsSeveralCarriersAndGoesOnPastOneItCannotRead)
{
    const std::size_t image = TinyJpeg().size();
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "abc", "--legacy"}, "pass1").exitCode, 0);
    const std::string empty = PathOf("empty.gif");
    WriteFile(empty, TinyJpeg());
    const std::string missing = PathOf("missing.bmp");

    const CliRun run = RunCli({"info", Carrier(), missing, empty});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Carrier() + ":\n1: legacy text, offset " + std::to_string(image) + ", length 22\n\n" + empty +
                           ":\nno hidden data\n");
    EXPECT_EQ(run.err, "tavrisk-cli: " + missing + ": Cannot open: No such file or directory\n");

    // One carrier keeps the listing the tool always printed.
    const CliRun one = RunCli({"info", Carrier()});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "1: legacy text, offset " + std::to_string(image) + ", length 22\n");
}

TEST_F(CliTest, InfoJsonIsOneObjectPerCarrierInTheOrderGiven)
{
    const std::size_t image = TinyJpeg().size();
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "abc", "--legacy"}, "pass1").exitCode, 0);
    ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "abc"}, "strong-pass").exitCode, 0);
    const std::size_t size = ReadFile(Carrier()).size();
    const std::string empty = PathOf("empty.gif");
    WriteFile(empty, TinyJpeg());
    const std::string missing = PathOf("missing.bmp");

    const CliRun run = RunCli({"info", "--json", Carrier(), missing, empty});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "{\"path\":\"" + Carrier() + "\",\"size\":" + std::to_string(size) +
                           ",\"blocks\":[{\"offset\":" + std::to_string(image + 22) + ",\"length\":" +
                           std::to_string(size - image - 22) +
                           ",\"cipher\":\"strong\",\"kind\":null},{\"offset\":" + std::to_string(image) +
                           ",\"length\":22,\"cipher\":\"legacy\",\"kind\":\"text\"}]}\n"
                           "{\"path\":\"" + missing + "\",\"error\":\"Cannot open: No such file or directory\"}\n"
                           "{\"path\":\"" + empty + "\",\"size\":" + std::to_string(image) + ",\"blocks\":[]}\n");
    EXPECT_EQ(run.err, "tavrisk-cli: " + missing + ": Cannot open: No such file or directory\n");
}

TEST_F(CliTest, InfoJsonGivesBackAnyPathAsAnIndependentReaderSeesIt)
{
    struct Name {
        std::string bytes; // as given on the command line
        std::string read;  // as a JSON reader gets it back
    } names[] = {
        {"quote\"and\\backslash.jpg", "quote\"and\\backslash.jpg"},
        {"tab\tline\nfeed\x1b[2J.jpg", "tab\tline\nfeed\x1b[2J.jpg"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80.jpg", "caf\xC3\xA9 \xF0\x9F\x98\x80.jpg"},
        // Bytes that are no UTF-8 cannot be JSON text: each reads as U+FFFD.
        {"latin1 caf\xE9 \xFF.jpg", "latin1 caf\xEF\xBF\xBD \xEF\xBF\xBD.jpg"},
    };
    std::vector<std::string> args = {"info", "--json"};
    for (const Name& name : names) {
        WriteFile(PathOf(name.bytes), TinyJpeg());
        args.push_back(PathOf(name.bytes));
    }
    const std::string listing = PathOf("listing.jsonl");
    const CliRun run = RunCliWithStdout(listing, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string json = ReadFile(listing);
    // Plain ASCII: valid UTF-8 whatever the paths, and nothing a terminal obeys.
    for (const char c : json)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x7F && (c >= 0x20 || c == '\n')) << json;

    const std::vector<std::string> paths = JqValues(listing, ".path");
    ASSERT_EQ(paths.size(), std::size(names));
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(paths[i], PathOf(names[i].read)) << i;
    for (const std::string& size : JqValues(listing, ".size | tostring"))
        EXPECT_EQ(size, std::to_string(TinyJpeg().size()));
}

} // namespace
} // namespace tavrisk::test
