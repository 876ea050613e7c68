// The pending-operation note acts only on the file it was written on, and
// only as our own writers would have left it: notes planted on a picture, or
// carried over by a copy, change no byte of it.

#include "carrier_test_support.h"

#include "core/carrier_pending.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tavrisk::core::test {
namespace {

using detail::FileIdentity;
using detail::FileTime;
using detail::NoteOwner;
using detail::PendingRecord;

std::optional<std::string> NoteOn(const std::string& path)
{
    char value[512];
    const ssize_t size = ::getxattr(path.c_str(), detail::kPendingAttribute, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

FileIdentity IdentityOf(const std::string& path)
{
    FileIdentity identity;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(detail::ReadFileIdentity(fd, &identity), 0) << path;
    ::close(fd);
    return identity;
}

// A note in the current format, bound to the file at path as it is now.
std::string BoundNote(const std::string& path, const std::string& record)
{
    return detail::FormatNoteOwner(detail::OwnerOf(IdentityOf(path))) + ' ' + record;
}

bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

class PendingNoteTest : public CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        m_carrier = MakeCarrier();
        m_image = JpegLikeImage().size();
        ASSERT_TRUE(HideText(m_carrier, "older1", "the older text"));
        ASSERT_TRUE(HideText(m_carrier, "newer1", "the newer text"));
        m_before = ReadAll(m_carrier);
        if (::setxattr(m_carrier.c_str(), "user.tavrisk.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "no extended attributes here: no note can be planted";
        ::removexattr(m_carrier.c_str(), "user.tavrisk.probe");
    }

    void Plant(const std::string& path, const std::string& note)
    {
        ASSERT_EQ(::setxattr(path.c_str(), detail::kPendingAttribute, note.data(), note.size(), 0), 0);
    }

    std::string m_carrier;
    std::uint64_t m_image = 0;
    Bytes m_before;
};

TEST(PendingNoteText, RoundTripsAndRefusesWhatNoWriterOfOursRecords)
{
    const NoteOwner owner{8, 3, 1234567, FileTime{1700000000, 5}};
    EXPECT_EQ(detail::FormatNoteOwner(owner), "tavrisk-note 2 dev=8:3 ino=1234567 birth=1700000000.000000005");
    EXPECT_EQ(detail::FormatNoteOwner(NoteOwner{0, 45, 9, std::nullopt}), "tavrisk-note 2 dev=0:45 ino=9 birth=none");
    const PendingRecord records[] = {
        {PendingRecord::Kind::Append, 400, 400, 500, 0, 0},
        {PendingRecord::Kind::Copy, 400, 420, 520, 0, 0},
        {PendingRecord::Kind::Replace, 400, 300, 0, 400, 90},
        {PendingRecord::Kind::Replace, 400, 300, 0, 450, 150},
    };
    for (const PendingRecord& record : records) {
        const std::string text = detail::FormatPendingNote(owner, record);
        const auto parsed = detail::ParsePendingNote(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->owner, owner) << text;
        EXPECT_EQ(parsed->record, record) << text;
    }
    const std::string prefix = detail::FormatNoteOwner(owner) + ' ';
    for (const std::string& text : {
             // Notes of the earlier format, the planted ones among them.
             std::string("append 0 4611686018427387904"), std::string("append 4152 4300"),
             std::string("replace 0 14 4186 35"),
             // Bound, but no writer of ours records these.
             prefix + "append 0 4611686018427387904", // longer than any block
             prefix + "append 100 110",               // shorter than any block
             prefix + "replace 0 14 4186 35",         // copy not where the writer puts it
             prefix + "replace 390 400 400 14",       // an old block shorter than any block
             prefix + "copy 400 390 500",             // copy before the former end
             prefix + "append  400 500", prefix + "append 400 500 ", prefix + "append +400 500",
             std::string("tavrisk-note 2 dev=8:3 ino=1 birth=1.5 append 400 500"), // nanoseconds not 9 digits
             std::string("tavrisk-note 3 dev=8:3 ino=1 birth=none append 400 500"),
         }) {
        EXPECT_FALSE(detail::ParsePendingNote(text)) << text;
    }
    EXPECT_TRUE(detail::ParsePendingNote(prefix + "replace 386 400 400 14"));
}

TEST(PendingNoteOwner, BindsDeviceInodeAndBirthOrUnchangedTimes)
{
    FileIdentity file;
    file.deviceMajor = 8;
    file.deviceMinor = 3;
    file.inode = 77;
    file.birth = FileTime{100, 1};
    file.modified = FileTime{200, 0};
    file.changed = FileTime{300, 0}; // chmod, chattr: a birth time still proves the file
    const NoteOwner owner = detail::OwnerOf(file);
    EXPECT_TRUE(detail::NoteBelongsTo(owner, file));
    struct Case {
        const char* what;
        void (*change)(FileIdentity&);
    } foreign[] = {
        {"another inode", [](FileIdentity& f) { f.inode = 78; }},
        {"another device", [](FileIdentity& f) { f.deviceMinor = 4; }},
        {"born later (a copy given the same inode)", [](FileIdentity& f) { f.birth->nanoseconds = 2; }},
        {"no birth time any more", [](FileIdentity& f) { f.birth.reset(); }},
    };
    for (const auto& c : foreign) {
        FileIdentity other = file;
        c.change(other);
        EXPECT_FALSE(detail::NoteBelongsTo(owner, other)) << c.what;
    }
    // Without birth times: our writes leave the change time equal to the
    // modification time; a restored copy got an old modification time back.
    FileIdentity plain = file;
    plain.birth.reset();
    plain.changed = plain.modified;
    const NoteOwner plainOwner = detail::OwnerOf(plain);
    EXPECT_TRUE(detail::NoteBelongsTo(plainOwner, plain));
    FileIdentity restored = plain;
    restored.changed = FileTime{900, 0};
    EXPECT_FALSE(detail::NoteBelongsTo(plainOwner, restored));
    FileIdentity born = plain;
    born.birth = FileTime{1, 0};
    EXPECT_FALSE(detail::NoteBelongsTo(plainOwner, born));
}

// The five cases, with notes of the earlier format, notes bound to
// this very file where they describe a finished append, and on copies made
// with cp -a and tar --xattrs: no byte of the picture changes.
TEST_F(PendingNoteTest, PlantedAndCopiedNotesChangeNoByte)
{
    const std::uint64_t size = m_before.size();
    const std::uint64_t firstBlock = m_image;
    const std::uint64_t lastBlock = ListBlocks(m_carrier)->front().offset;
    const std::string sizes = std::to_string(size);
    struct Note {
        std::string what;
        std::string text; // bound: a record to bind to the file before it is copied
        bool bound;
    };
    const std::vector<Note> notes = {
        {"append cutting to nothing", "append 0 4611686018427387904", false},
        {"append cutting both blocks", "append " + std::to_string(firstBlock) + " " + sizes, false},
        {"replace over the image", "replace 0 14 " + std::to_string(size - 35) + " 35", false},
        {"bound append whose tail is two whole blocks", "append " + std::to_string(firstBlock) + " " + sizes, true},
        {"bound append whose tail is one whole block", "append " + std::to_string(lastBlock) + " " + sizes, true},
        {"bound append over image bytes", "append 2 " + sizes, true},
    };
    using Operation = std::function<void(const std::string& carrier)>;
    const std::vector<std::pair<std::string, Operation>> operations = {
        {"info", [](const std::string& c) { EXPECT_EQ(ListBlocks(c)->size(), 2u); }},
        {"retrieve",
         [](const std::string& c) {
             const auto block = UnlockLastBlock(c, "newer1");
             ASSERT_TRUE(block) << StatusName(block.status());
             EXPECT_EQ(*ReadHiddenText(c, *block), "the newer text");
         }},
        {"probe", [&](const std::string& c) { EXPECT_EQ(ProbeCarrier(c)->size, size); }},
        {"remove under a wrong password",
         [](const std::string& c) { EXPECT_EQ(UnlockLastBlock(c, "wrong1").status(), Status::WrongPassword); }},
    };
    for (const Note& note : notes) {
        for (const char* where : {"original", "cp -a copy", "tar --xattrs copy"}) {
            for (const auto& [name, operation] : operations) {
                const std::string what = note.what + ", " + where + ", " + name;
                WriteAll(m_carrier, m_before);
                Plant(m_carrier, note.bound ? BoundNote(m_carrier, note.text) : note.text);
                std::string carrier = m_carrier;
                if (std::string_view(where) == "cp -a copy") {
                    carrier = PathOf("copy.jpg");
                    ::unlink(carrier.c_str());
                    ASSERT_TRUE(Shell("cp -a '" + m_carrier + "' '" + carrier + "'")) << what;
                } else if (std::string_view(where) == "tar --xattrs copy") {
                    carrier = PathOf("restored/picture.jpg");
                    std::filesystem::remove_all(PathOf("restored"));
                    std::filesystem::create_directory(PathOf("restored"));
                    ASSERT_TRUE(Shell("tar --xattrs -C '" + m_dir.string() + "' -cf - picture.jpg | tar --xattrs "
                                      "--xattrs-include='user.*' -C '" + PathOf("restored") + "' -xf -"))
                        << what;
                }
                const auto noteThere = NoteOn(carrier);
                ASSERT_TRUE(noteThere) << what << ": the copy kept the note";
                operation(carrier);
                EXPECT_EQ(ReadAll(carrier), m_before) << what;
                // A note that is not ours stays; one of ours describing a
                // finished append may be dropped (nothing else is done).
                if (!note.bound || carrier != m_carrier) {
                    EXPECT_EQ(NoteOn(carrier), noteThere) << what;
                }
            }
        }
    }
}

// Hiding, removing and replacing change the file anyway: a foreign note goes
// with the change, and the bytes before the change stay as they were.
TEST_F(PendingNoteTest, ChangingOperationsDropAForeignNoteAndKeepEveryByte)
{
    const std::string planted = "append 0 4611686018427387904";
    Plant(m_carrier, planted);
    ASSERT_TRUE(HideText(m_carrier, "third1", "a third text"));
    const Bytes after = ReadAll(m_carrier);
    ASSERT_GT(after.size(), m_before.size());
    EXPECT_TRUE(std::equal(m_before.begin(), m_before.end(), after.begin()));
    EXPECT_FALSE(NoteOn(m_carrier));

    Plant(m_carrier, planted);
    auto third = UnlockLastBlock(m_carrier, "third1");
    ASSERT_TRUE(third);
    ASSERT_TRUE(CutLastBlock(m_carrier, *third));
    EXPECT_EQ(ReadAll(m_carrier), m_before);
    EXPECT_FALSE(NoteOn(m_carrier));

    Plant(m_carrier, planted);
    auto newer = UnlockLastBlock(m_carrier, "newer1");
    ASSERT_TRUE(newer);
    ASSERT_TRUE(ReplaceLastBlock(m_carrier, *newer, NewBlock{BlockKind::Text, "newer2", "replaced", {}}));
    EXPECT_EQ(*ReadHiddenText(m_carrier, *UnlockLastBlock(m_carrier, "newer2")), "replaced");
    EXPECT_TRUE(std::equal(m_before.begin(), m_before.begin() + static_cast<std::ptrdiff_t>(newer->location.start),
                           ReadAll(m_carrier).begin()));
    EXPECT_FALSE(NoteOn(m_carrier));
}

// Our own note on our own file still repairs what it describes, and only that.
TEST_F(PendingNoteTest, OwnNoteCutsATornTailButNeverAWholeBlockOrForeignBytes)
{
    const Bytes whole = BuildTextBlock("pw1234", std::string(100, 't'));
    const Bytes torn(whole.begin(), whole.begin() + 40);
    const std::uint64_t limit = m_before.size() + *TextBlockLength(6, 100);
    const std::string record = "append " + std::to_string(m_before.size()) + " " + std::to_string(limit);

    // Torn: cut back, even by a reader, and the note is gone.
    AppendAll(m_carrier, torn);
    Plant(m_carrier, BoundNote(m_carrier, record));
    EXPECT_EQ(ListBlocks(m_carrier)->size(), 2u);
    EXPECT_EQ(ReadAll(m_carrier), m_before);
    EXPECT_FALSE(NoteOn(m_carrier));

    // The append finished, only the note stayed: the block stays.
    ASSERT_TRUE(HideText(m_carrier, "pw1234", std::string(100, 't')));
    const Bytes complete = ReadAll(m_carrier);
    Plant(m_carrier, BoundNote(m_carrier, record));
    EXPECT_EQ(ListBlocks(m_carrier)->size(), 3u);
    EXPECT_EQ(ReadAll(m_carrier), complete);
    EXPECT_FALSE(NoteOn(m_carrier));

    // A tail that does not start as our blocks start was not written by us.
    WriteAll(m_carrier, m_before);
    Bytes other(40, 0xFF);
    AppendAll(m_carrier, other);
    const Bytes withOther = ReadAll(m_carrier);
    Plant(m_carrier, BoundNote(m_carrier, record));
    EXPECT_TRUE(ProbeCarrier(m_carrier));
    EXPECT_EQ(ReadAll(m_carrier), withOther);
}

} // namespace
} // namespace tavrisk::core::test
