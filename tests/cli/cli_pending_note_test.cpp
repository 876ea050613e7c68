// A picture that arrives with a pending-operation note planted on it (which
// cp -a keeps) is left byte for byte as it was by every command: the note is
// not ours, so nothing is done because of it.

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/xattr.h>

namespace tavrisk::test {
namespace {

constexpr const char* kNote = "user.tavrisk.pending";

class CliPlantedNote : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        if (::setxattr(Carrier().c_str(), "user.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "no extended attributes here: no note can be planted";
        ::removexattr(Carrier().c_str(), "user.probe");
        ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "the older text", "--legacy"}, "older1").exitCode,
                  0);
        ASSERT_EQ(RunCliWithPassword({"hide", Carrier(), "--text", "the newer text", "--legacy"}, "newer1").exitCode,
                  0);
        m_before = ReadFile(Carrier());
    }
    std::string m_before;
};

TEST_F(CliPlantedNote, EveryCommandLeavesEveryByteOnTheOriginalAndOnACopy)
{
    const std::string size = std::to_string(m_before.size());
    const std::string image = std::to_string(TinyJpeg().size());
    // The newest block's length, from its length word (V = L - 8).
    const auto* word = reinterpret_cast<const unsigned char*>(m_before.data() + m_before.size() - 12);
    const std::size_t newest = (word[0] | word[1] << 8 | word[2] << 16 | std::size_t{word[3]} << 24) + 8;
    struct Case {
        const char* what;
        std::string note;
        std::vector<std::string> args;
        std::string password; // empty: no password asked
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"info after a note cutting to nothing", "append 0 4611686018427387904", {"info"}, "", 0},
        {"retrieve after a note cutting both blocks", "append " + image + " " + size, {"retrieve"}, "newer1", 0},
        // The newest block, whole at the end, would be copied over the image's first bytes.
        {"info after a note copying over the image",
         "replace 0 14 " + std::to_string(m_before.size() - newest) + " " + std::to_string(newest), {"info"}, "", 0},
        {"remove under a wrong password", "append 0 4611686018427387904", {"remove"}, "wrong1", 1},
        {"hide", "append " + image + " " + size, {"hide", "--text", "a third", "--legacy"}, "third1", 0},
    };
    for (const Case& c : cases) {
        for (const bool copy : {false, true}) {
            const std::string what = std::string(c.what) + (copy ? " (cp -a copy)" : " (original)");
            WriteFile(Carrier(), m_before);
            ASSERT_EQ(::setxattr(Carrier().c_str(), kNote, c.note.data(), c.note.size(), 0), 0);
            std::string carrier = Carrier();
            if (copy) {
                carrier = PathOf("copy.jpg");
                std::remove(carrier.c_str());
                ASSERT_EQ(std::system(("cp -a '" + Carrier() + "' '" + carrier + "'").c_str()), 0);
            }
            std::vector<std::string> args = {c.args[0], carrier};
            args.insert(args.end(), c.args.begin() + 1, c.args.end());
            const CliRun run = c.password.empty() ? RunCli(args) : RunCliWithPassword(args, c.password);
            EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err;
            const std::string after = ReadFile(carrier);
            if (c.args[0] == "hide") {
                // The old bytes stay, the new block comes after them, and the
                // foreign note went with the change.
                EXPECT_EQ(after.substr(0, m_before.size()), m_before) << what;
                EXPECT_EQ(RunCli({"info", carrier}).out.substr(0, 3), "1: ") << what;
                EXPECT_NE(RunCli({"info", carrier}).out.find("\n3: "), std::string::npos) << what;
                EXPECT_LT(::getxattr(carrier.c_str(), kNote, nullptr, 0), 0) << what;
            } else {
                EXPECT_EQ(after, m_before) << what;
            }
            if (c.args[0] == "retrieve") {
                EXPECT_EQ(run.out, "the newer text") << what;
            }
        }
    }
}

} // namespace
} // namespace tavrisk::test
