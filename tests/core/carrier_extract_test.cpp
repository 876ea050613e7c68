// Extraction writes one safe name inside the chosen folder, never elsewhere.

#include "carrier_test_support.h"

#include "core/carrier_extract.h"
#include "core/strong_block.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tavrisk::core::test {
namespace {

// Fixture whose helpers append a ready-made file block to a carrier and unlock it, or create an
// empty folder at PathOf(name) to extract into.
class Extract : public CarrierTest {
protected:
    // A carrier whose last block stores content under storedName, unlocked.
    UnlockedBlock Stored(const std::string& carrier, const std::string& storedName, const Bytes& content)
    {
        // Appending a built block directly, rather than hiding a real file, lets a test store any
        // name at all, including slashes, ".." or a zero byte; the password is always "abcd".
        AppendAll(carrier, BuildFileBlock("abcd", storedName, content));
        auto block = UnlockLastBlock(carrier, "abcd");
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_TRUE(block) << StatusName(block.status());
        return *block;
    }
    std::string MakeFolder(const std::string& name)
    {
        const std::string path = PathOf(name);
        // Mode 0700; the test fails here if the folder already exists.
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
        return path;
    }
};

// Only the part after the last '/', '\\' or zero byte survives, so "../x", "/etc/x" and "x\0y"
// give "x", "x" and "y". An empty result, ".", ".." or a trailing separator becomes "hidden_file",
// while "..." and ".hidden" are kept. Control bytes such as ESC, BEL, tab, DEL and 0x01 each
// become '_', and bytes of 0x80 and above stay untouched.
TEST(SanitizedFileName, KeepsOnlyOneSafeComponent)
{
    struct Case {
        std::string stored;
        std::string name;
    } cases[] = {
        {"report.doc", "report.doc"}, {"../x", "x"},          {"/etc/x", "x"},
        {"a/b", "b"},                 {"..", "hidden_file"},   {".", "hidden_file"},
        {"", "hidden_file"},          {"a\\b", "b"},           {std::string("x\0y", 3), "y"},
        {"dir/", "hidden_file"},      {"a/..", "hidden_file"}, {"..\\..\\win.ini", "win.ini"},
        {"...", "..."},               {".hidden", ".hidden"},
        // Control characters a terminal would obey (here an OSC 52 clipboard
        // write) never reach a name on disk; other bytes stay as stored.
        {"notes.txt\x1b]52;c;QQ==\x07", "notes.txt_]52;c;QQ==_"},
        {"tab\there\x7f", "tab_here_"}, {"\x01", "_"}, {"caf\xc3\xa9 \x80.txt", "caf\xc3\xa9 \x80.txt"},
    };
    // Streaming c.stored shows which input failed; a name holding control bytes is printed raw.
    for (const auto& c : cases)
        EXPECT_EQ(SanitizedFileName(c.stored), c.name) << c.stored;
}

// The name is sanitized before joining, so "../report.doc" contributes only "report.doc". A
// trailing slash on the folder is not doubled, and an empty folder yields the bare name.
TEST(ExtractionPath, JoinsWithOneSeparator)
{
    UnlockedBlock block;
    block.fileName = "../report.doc";
    EXPECT_EQ(ExtractionPath("/home/u", block), "/home/u/report.doc");
    EXPECT_EQ(ExtractionPath("/home/u/", block), "/home/u/report.doc");
    EXPECT_EQ(ExtractionPath("/", block), "/report.doc");
    EXPECT_EQ(ExtractionPath("", block), "report.doc");
}

TEST_F(Extract, ContentArrivesUnderTheStoredName)
{
    const std::string carrier = MakeCarrier();
    // 2621440 + 11 = 2621451 bytes, so the content spans three 1 MiB buffers and ends mid-buffer.
    const Bytes content = PatternBytes((5u << 20) / 2 + 11);
    ASSERT_TRUE(HideFile(carrier, "abcd", MakeFile("data.bin", content)));
    const Bytes before = ReadAll(carrier);
    const std::string out = MakeFolder("out");
    const auto block = UnlockLastBlock(carrier, "abcd");
    ASSERT_TRUE(block);
    const auto written = ExtractHiddenFile(carrier, *block, out + "/", false);
    ASSERT_TRUE(written) << StatusName(written.status());
    EXPECT_EQ(*written, out + "/data.bin");
    EXPECT_EQ(ReadAll(*written), content);
    EXPECT_EQ(ListFolder(out), std::vector<std::string>{"data.bin"});
    // The carrier keeps its block: retrieving again finds the same one.
    EXPECT_EQ(ReadAll(carrier), before);
    // The same location after extraction shows that extracting only reads the carrier.
    EXPECT_EQ(UnlockLastBlock(carrier, "abcd")->location, block->location);
}

TEST_F(Extract, HostileStoredNamesStayInTheFolder)
{
    const std::string carrier = MakeCarrier();
    const std::string out = MakeFolder("out");
    // Snapshot of the test directory, compared at the end to prove that no hostile name wrote
    // beside "out".
    const std::vector<std::string> outside = ListFolder(m_dir.string());
    struct Case {
        std::string stored;
        std::string name;
    } cases[] = {
        {"../x", "x"},     {"/etc/x", "x"}, {"a/b", "b"},
        {"..", "hidden_file"}, {".", "hidden_file"}, {"", "hidden_file"},
        {"a\\b", "b"},     {std::string("z\0y", 3), "y"},
    };
    // Each pass appends a new block, so the block just stored is the carrier's last. overwrite is
    // true because "../x" and "/etc/x" both land on "x".
    for (const auto& c : cases) {
        const UnlockedBlock block = Stored(carrier, c.stored, ToBytes("payload"));
        const auto written = ExtractHiddenFile(carrier, block, out, true);
        ASSERT_TRUE(written) << c.stored;
        EXPECT_EQ(*written, out + "/" + c.name);
        EXPECT_EQ(ReadAll(*written), ToBytes("payload"));
    }
    // The eight stored names collapse onto these four files.
    EXPECT_EQ(ListFolder(out), (std::vector<std::string>{"b", "hidden_file", "x", "y"}));
    EXPECT_EQ(ListFolder(m_dir.string()), outside);
}

TEST_F(Extract, ExistingTargetIsKeptUnlessOverwriteIsAsked)
{
    const std::string carrier = MakeCarrier();
    const std::string out = MakeFolder("out");
    const UnlockedBlock block = Stored(carrier, "note.txt", ToBytes("new"));
    WriteAll(out + "/note.txt", ToBytes("existing"));

    // Without overwrite an existing target is refused, and the error carries the target path.
    const auto refused = ExtractHiddenFile(carrier, block, out, false);
    EXPECT_EQ(refused.status(), Status::TargetExists);
    EXPECT_EQ(refused.error().path, out + "/note.txt");
    EXPECT_EQ(ReadAll(out + "/note.txt"), ToBytes("existing"));
    // No temporary is left behind in the folder after the refusal.
    EXPECT_EQ(ListFolder(out), std::vector<std::string>{"note.txt"}); // no temporary left

    ASSERT_TRUE(ExtractHiddenFile(carrier, block, out, true));
    EXPECT_EQ(ReadAll(out + "/note.txt"), ToBytes("new"));
}

// The link points at a file outside the extraction folder.
TEST_F(Extract, SymbolicLinkAtTheTargetIsReplacedNeverFollowed)
{
    const std::string carrier = MakeCarrier();
    const std::string out = MakeFolder("out");
    const std::string victim = MakeFile("victim.txt", ToBytes("precious"));
    const UnlockedBlock block = Stored(carrier, "link.txt", ToBytes("extracted"));
    const std::string link = out + "/link.txt";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);

    // A symbolic link counts as an existing target even though it is not a regular file.
    EXPECT_EQ(ExtractHiddenFile(carrier, block, out, false).status(), Status::TargetExists);
    ASSERT_TRUE(ExtractHiddenFile(carrier, block, out, true));
    struct stat info {};
    // lstat inspects the link's own path, so S_ISREG shows that the link was replaced by a regular
    // file and not written through.
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadAll(link), ToBytes("extracted"));
    EXPECT_EQ(ReadAll(victim), ToBytes("precious"));
}

// The link's target does not exist; had the extraction opened the path and followed the link, it
// would have created that file.
TEST_F(Extract, DanglingSymbolicLinkIsNotFollowedEither)
{
    const std::string carrier = MakeCarrier();
    const std::string out = MakeFolder("out");
    const UnlockedBlock block = Stored(carrier, "link.txt", ToBytes("extracted"));
    ASSERT_EQ(::symlink(PathOf("created-through-link").c_str(), (out + "/link.txt").c_str()), 0);
    EXPECT_EQ(ExtractHiddenFile(carrier, block, out, false).status(), Status::TargetExists);
    // The file the link points to must still be absent.
    EXPECT_NE(::access(PathOf("created-through-link").c_str(), F_OK), 0);
}

// A directory or FIFO named like the stored file gives NotRegularFile. Storing the carrier's own
// name and extracting into its folder gives SameFile. A missing folder gives OpenFailed, and the
// carrier passed as a folder gives NotAFolder.
TEST_F(Extract, RefusedTargets)
{
    const std::string carrier = MakeCarrier("picture.jpg");
    const std::string out = MakeFolder("out");
    ASSERT_EQ(::mkdir((out + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((out + "/fifo").c_str(), 0600), 0);

    struct Case {
        std::string stored;
        std::string folder;
        Status status;
    } cases[] = {
        {"folder", out, Status::NotRegularFile},
        {"fifo", out, Status::NotRegularFile},
        {"picture.jpg", m_dir.string(), Status::SameFile}, // the carrier itself
        {"x", PathOf("missing"), Status::OpenFailed},
        {"x", carrier, Status::NotAFolder}, // a file where a folder is wanted
    };
    for (const auto& c : cases) {
        // Each case appends a block, so the carrier grows; "before" is read after that append.
        const UnlockedBlock block = Stored(carrier, c.stored, ToBytes("data"));
        const Bytes before = ReadAll(carrier);
        // The refusal must not depend on the overwrite flag.
        for (bool overwrite : {false, true})
            EXPECT_EQ(ExtractHiddenFile(carrier, block, c.folder, overwrite).status(), c.status) << c.stored;
        EXPECT_EQ(ReadAll(carrier), before) << c.stored;
    }
    // Only the two prepared entries remain in the folder.
    EXPECT_EQ(ListFolder(out), (std::vector<std::string>{"fifo", "folder"}));
}

TEST_F(Extract, ChangedCarrierOrTextBlockIsRefused)
{
    const std::string carrier = MakeCarrier();
    const std::string out = MakeFolder("out");
    const UnlockedBlock block = Stored(carrier, "a.bin", ToBytes("data"));
    ASSERT_TRUE(HideText(carrier, "other1", "newer"));
    // Appending a newer block makes the earlier UnlockedBlock stale, so it is refused rather than
    // read at its old location.
    EXPECT_EQ(ExtractHiddenFile(carrier, block, out, false).status(), Status::CarrierChanged);

    const auto text = UnlockLastBlock(carrier, "other1");
    ASSERT_TRUE(text);
    // A text block cannot be extracted as a file.
    EXPECT_EQ(ExtractHiddenFile(carrier, *text, out, false).status(), Status::InvalidArgument);
    EXPECT_TRUE(ListFolder(out).empty());
}


// umask can only be read by setting it, so 022 is set briefly and the old mask restored. With a
// mask of 022 the result is 0666 & ~022 = 0644.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Masking with 07777 keeps the permission bits together with the setuid, setgid and sticky
    // bits, and drops the file-type bits.
    return info.st_mode & 07777;
}

// Runs an extraction on a thread of its own while this one looks into the
// folder as fast as it can; look(name) sees each entry found meanwhile.
template <class Look>
Result<std::string> ExtractWhileWatching(const std::string& out, Look&& look,
                                         const std::function<Result<std::string>()>& extract)
{
    // The flag is atomic so the watching loop sees the worker's store. result is read only after
    // join(), which orders the worker's write before that read.
    std::atomic<bool> done = false;
    Result<std::string> result = Failure(Status::InvalidArgument);
    std::thread worker([&] {
        result = extract();
        done = true;
    });
    // Busy loop. look may never run if the extraction ends before the first listing.
    while (!done) {
        for (const std::string& name : ListFolder(out))
            look(name);
    }
    worker.join();
    return result;
}

// While the content is written no name for it exists, so no kill or crash
// can leave a partial file behind; it appears complete, with a new file's
// permissions.
TEST_F(Extract, NoNameExistsUntilTheFileIsComplete)
{
    // 24 MiB makes the write last long enough for many listings to happen during it.
    const Bytes content = PatternBytes(24u << 20);
    const std::string file = MakeFile("data.bin", content);
    for (const BlockCipher cipher : {BlockCipher::Legacy, BlockCipher::Strong}) {
        const std::string carrier = MakeCarrier(cipher == BlockCipher::Strong ? "strong.jpg" : "legacy.jpg");
        // The write cost is set only around HideFile and reset to nullopt right after it.
        core::testing::SetStrongWriteCost(StrongCost{1, 8});
        ASSERT_TRUE(HideFile(carrier, "password", file, cipher));
        core::testing::SetStrongWriteCost(std::nullopt);
        const auto block = UnlockLastBlock(carrier, "password");
        ASSERT_TRUE(block);
        const std::string out = MakeFolder(cipher == BlockCipher::Strong ? "strong" : "legacy");
        const auto written = ExtractWhileWatching(
            out,
            [&](const std::string& name) {
                // Any entry seen mid-extraction must already bear the final name; a temporary name
                // would fail here.
                EXPECT_EQ(name, "data.bin");
                struct stat info {};
                // stat can fail if the entry vanishes between listing and stat. Only an entry that
                // still exists is checked for full size.
                if (::stat((out + "/" + name).c_str(), &info) == 0) {
                    EXPECT_EQ(static_cast<std::size_t>(info.st_size), content.size()) << "a partial file showed";
                }
            },
            [&] { return ExtractHiddenFile(carrier, *block, out, false); });
        ASSERT_TRUE(written) << StatusName(written.status());
        EXPECT_EQ(ReadAll(*written), content);
        // The file gets the umask-derived mode of a newly created file (0644 under umask 022), not
        // a temporary's restricted mode.
        EXPECT_EQ(ModeOf(*written), NewFileMode());
        EXPECT_EQ(ListFolder(out), std::vector<std::string>{"data.bin"});
    }
}

// Where the file system makes no unnamed files, a temporary name stands in:
// only its owner may read it, and a stop removes it.
TEST_F(Extract, TemporaryNameIsTheOwnersOnlyAndGoesOnStop)
{
    const std::string carrier = MakeCarrier();
    const Bytes content = PatternBytes(24u << 20);
    ASSERT_TRUE(HideFile(carrier, "password", MakeFile("data.bin", content)));
    const auto block = UnlockLastBlock(carrier, "password");
    ASSERT_TRUE(block);
    const std::string out = MakeFolder("out");

    // Shared by both threads: the watcher cancels through it and the worker's extraction observes
    // it.
    OperationContext context;
    int temporary = 0;
    const auto stopped = ExtractWhileWatching(
        out,
        [&](const std::string& name) {
            // On this path the final name must never appear while the extraction is running.
            EXPECT_NE(name, "data.bin");
            struct stat info {};
            // Counting stops once cancellation is requested, so temporary == 1 shows that exactly
            // one unnamed entry was seen, and seen before the stop.
            if (!context.CancelRequested() && ::stat((out + "/" + name).c_str(), &info) == 0) {
                ++temporary;
                EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
                context.RequestCancel();
            }
        },
        [&] {
            // PendingOutput::Named forces the temporary-name path even where unnamed files are
            // available.
            return detail::ExtractHiddenFileVia(detail::PendingOutput::Named, carrier, *block, out, false, {},
                                                &context);
        });
    EXPECT_EQ(stopped.status(), Status::Cancelled);
    // A stopped extraction still reports the final path, not the temporary's.
    EXPECT_EQ(stopped.error().path, out + "/data.bin");
    EXPECT_EQ(temporary, 1);
    EXPECT_TRUE(ListFolder(out).empty());

    // Let run, it is renamed into place with a new file's permissions, also over an existing file.
    for (const bool overwrite : {false, true}) {
        const auto written =
            detail::ExtractHiddenFileVia(detail::PendingOutput::Named, carrier, *block, out, overwrite, {}, nullptr);
        ASSERT_TRUE(written) << StatusName(written.status());
        EXPECT_EQ(ReadAll(*written), content);
        EXPECT_EQ(ModeOf(*written), NewFileMode());
        EXPECT_EQ(ListFolder(out), std::vector<std::string>{"data.bin"});
    }
}

TEST_F(Extract, ProgressCountsTheContentUpToItsLength)
{
    // 2621443 bytes: two full 1 MiB buffers (2097152 bytes) plus a third partial one, hence at
    // least three reports.
    const std::size_t size = (5u << 20) / 2 + 3;
    const std::string file = MakeFile("data.bin", PatternBytes(size));
    // The cost applies to the whole loop and is reset at the end.
    core::testing::SetStrongWriteCost(StrongCost{1, 8});
    for (const BlockCipher cipher : {BlockCipher::Legacy, BlockCipher::Strong}) {
        const std::string carrier = MakeCarrier(cipher == BlockCipher::Strong ? "strong.jpg" : "legacy.jpg");
        ASSERT_TRUE(HideFile(carrier, "password", file, cipher));
        const auto block = UnlockLastBlock(carrier, "password");
        ASSERT_TRUE(block);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
        OperationContext context([&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); });
        ASSERT_TRUE(ExtractHiddenFile(carrier, *block, MakeFolder(cipher == BlockCipher::Strong ? "s" : "l"), false, {},
                                      &context));
        ASSERT_GE(reports.size(), 3u); // one per buffer of 1 MiB
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].second, size);
            // Each report must advance past the previous one, with total fixed at the content
            // length.
            EXPECT_TRUE(i == 0 || reports[i].first > reports[i - 1].first);
        }
        EXPECT_EQ(reports.back().first, size);
    }
    core::testing::SetStrongWriteCost(std::nullopt);
}

TEST_F(Extract, StopBeforeOrDuringLeavesNothing)
{
    const std::string carrier = MakeCarrier();
    const std::string out = MakeFolder("out");
    const UnlockedBlock block = Stored(carrier, "a.bin", PatternBytes(3u << 20));
    OperationContext context;
    // The stop is requested before the call, so neither flag value may create anything.
    context.RequestCancel();
    for (const bool overwrite : {false, true}) {
        const auto stopped = ExtractHiddenFile(carrier, block, out, overwrite, {}, &context);
        EXPECT_EQ(stopped.status(), Status::Cancelled);
        EXPECT_TRUE(ListFolder(out).empty());
    }
}

} // namespace
} // namespace tavrisk::core::test
