// Writes the seed corpus of the fuzz targets: real carriers (a tiny JPEG, GIF
// and BMP each with text and file blocks, stacked), a few malformed tails and
// carriers left by interrupted operations. Usage: tavrisk_fuzz_seeds DIR

#include "core/block_format.h"
#include "core/carrier_pending.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using namespace tavrisk;

namespace {

// Concatenates the parts in the order given.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Just enough of each format to look like it: the image part is never parsed.
const Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01,
                     0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9};
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                    0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
const Bytes kBmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 1, 0, 0, 0,
                    1, 0, 0, 0, 1, 0, 0x18, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13,
                    0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0x00};

// Writes each seed to root/target/name, making the target folder when it is missing and replacing
// any earlier file of that name.
class Writer {
public:
    explicit Writer(std::filesystem::path root) : m_root(std::move(root)) {}
    void Put(const std::string& target, const std::string& name, const Bytes& content)
    {
        std::filesystem::create_directories(m_root / target);
        std::ofstream out(m_root / target / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    // Unpack and extract inputs: password length, password, carrier.
    void PutWithPassword(const std::string& target, const std::string& name, std::string_view password,
                         const Bytes& carrier)
    {
        // The same layout that SplitInput reads: one length byte, then the password, then the
        // carrier.
        Put(target, name, Join({Bytes{static_cast<std::uint8_t>(password.size())}, Of(password), carrier}));
    }
    // List inputs: note length (high bit: bound to the file, so note is a
    // record of ours), note, carrier.
    void PutWithNote(const std::string& name, std::string_view note, const Bytes& carrier, bool bound = false)
    {
        // The length sits in the low seven bits and the high bit marks a bound note; for example a
        // bound 10-byte note gives a head byte of 0x8A.
        const auto head = static_cast<std::uint8_t>(note.size() | (bound ? 0x80 : 0));
        Put("list", name, Join({Bytes{head}, Of(note), carrier}));
    }

private:
    std::filesystem::path m_root;
};

} // namespace

int main(int argc, char** argv)
{
    // Exits with status 2 unless exactly one folder is named.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    Writer writer(argv[1]);
    const Bytes content = Of("tiny hidden file\n");
    // Holds references to the byte tables, so the loop copies no image data.
    const struct {
        const char* name;
        const Bytes& image;
    } images[] = {{"jpeg", kJpeg}, {"gif", kGif}, {"bmp", kBmp}};
    for (const auto& image : images) {
        const std::string base = image.name;
        const Bytes text = Join({image.image, core::BuildTextBlock("secret", "meet at noon")});
        const Bytes file = Join({image.image, core::BuildFileBlock("pw1234", "notes.txt", content)});
        // The stacked carrier ends with the file block, so its last block opens with "pw1234" and
        // not with "secret".
        const Bytes stacked = Join({text, core::BuildFileBlock("pw1234", "notes.txt", content)});
        // Both the unpack and the extract targets get the same three carriers.
        for (const char* target : {"unpack", "extract"}) {
            writer.PutWithPassword(target, base + "-text", "secret", text);
            writer.PutWithPassword(target, base + "-file", "pw1234", file);
            writer.PutWithPassword(target, base + "-stacked", "pw1234", stacked);
        }
        // The password differs from the real one only in the case of its last letter.
        writer.PutWithPassword("unpack", base + "-wrong-password", "secreT", text);
        // The stacked carrier goes to the list target with an empty, unbound note.
        writer.PutWithNote(base + "-stacked", "", stacked);
    }
    // Hostile names and malformed tails.
    writer.PutWithPassword("extract", "escaping-name", "abcd",
                           Join({kJpeg, core::BuildFileBlock("abcd", "../../etc/x", content)}));
    writer.PutWithPassword("extract", "empty-name", "abcd", Join({kGif, core::BuildFileBlock("abcd", "", content)}));
    Bytes badLength = Join({kBmp, core::BuildTextBlock("abcd", "hi")});
    badLength[badLength.size() - 9] = 0x80; // negative length word
    writer.PutWithPassword("unpack", "negative-length", "abcd", badLength);
    // A bare JPEG for the list target, with no block at all.
    writer.PutWithNote("no-block", "", kJpeg);

    // Carriers left behind by killed operations, with their notes (bound to
    // the file, as our writers leave them), and the same notes planted.
    const Bytes before = Join({kJpeg, core::BuildTextBlock("older1", "kept")});
    const Bytes newBlock = core::BuildFileBlock("newer2", "n.bin", content);
    // The append record says the file was this size before, and the new block runs from there to
    // the end of the new block.
    core::detail::PendingRecord append;
    append.formerSize = before.size();
    append.start = before.size();
    append.limit = before.size() + newBlock.size();
    const std::string appendNote = core::detail::FormatPendingRecord(append);
    // Only the first 9 bytes of the new block reached the file.
    const Bytes torn = Join({before, Bytes(newBlock.begin(), newBlock.begin() + 9)});
    writer.PutWithNote("torn-append", appendNote, torn, true);
    // The same note without the bound flag, as if it had been planted.
    writer.PutWithNote("torn-append-planted", appendNote, torn);
    // The append finished: the whole new block is present while the note is still there.
    writer.PutWithNote("finished-append", appendNote, Join({before, newBlock}), true);
    // A hand-written, unbound append note on a carrier with no appended block.
    writer.PutWithNote("planted-append-to-nothing", "append 0 4611686018427387904", before);
    core::detail::PendingRecord copy = append;
    copy.kind = core::detail::PendingRecord::Kind::Copy;
    // The copy is placed 40 bytes past the old end of the file, leaving a gap.
    copy.start = before.size() + 40;
    copy.limit = copy.start + newBlock.size();
    Bytes tornCopy = before;
    // Growing the file to the copy's start fills the 40-byte gap with zero bytes; only 30 bytes of
    // the new block follow.
    tornCopy.resize(static_cast<std::size_t>(copy.start));
    tornCopy.insert(tornCopy.end(), newBlock.begin(), newBlock.begin() + 30);
    writer.PutWithNote("torn-copy", core::detail::FormatPendingRecord(copy), tornCopy, true);
    const Bytes oldBlock = core::BuildTextBlock("older1", "kept");
    core::detail::PendingRecord replace;
    replace.kind = core::detail::PendingRecord::Kind::Replace;
    // The replacement starts where the old text block begins, just after the JPEG.
    replace.start = kJpeg.size();
    replace.formerSize = before.size();
    // The staged copy starts past both the old end of the file and the end of the new block at its
    // final place, so the two never overlap.
    replace.copyAt = std::max<std::uint64_t>(replace.formerSize, replace.start + newBlock.size());
    replace.newLength = newBlock.size();
    // The new block is staged in full at copyAt, with any gap before it zero-filled, and its first
    // 5 bytes are already moved over the old block.
    Bytes moving = before;
    moving.resize(static_cast<std::size_t>(replace.copyAt));
    moving.insert(moving.end(), newBlock.begin(), newBlock.end());
    std::copy_n(newBlock.begin(), 5, moving.begin() + static_cast<std::ptrdiff_t>(replace.start)); // part moved
    writer.PutWithNote("interrupted-replace", core::detail::FormatPendingRecord(replace), moving, true);
    // The same record again, but unbound.
    writer.PutWithNote("interrupted-replace-planted", core::detail::FormatPendingRecord(replace), moving);
    return 0;
}
