// Listing stacked blocks of an arbitrary carrier file that may carry an
// arbitrary pending-operation note, then hiding into it and cutting again.
// Input: first byte = note length r in its low 7 bits (0: no note) and in its
// high bit whether the note is bound to the scratch file (its owner part is
// then made from the file itself, so the rest is a record of ours); next r
// bytes = the note's value or record; the rest = the carrier's bytes.
// A note that is not ours, or whose record no writer of ours makes, changes
// nothing at all; one of ours is acted on as the recovery rules say.

#include "core/carrier.h"
#include "core/carrier_pending.h"
#include "fuzz_support.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tavrisk;
using namespace tavrisk::fuzz;
using Record = core::detail::PendingRecord;

namespace {

bool OurTypeByte(const Bytes& bytes, std::uint64_t at)
{
    return at < bytes.size() && (bytes[at] == 0x31 || bytes[at] == 0x32 || bytes[at] == 0x53);
}

// The block ending at end, as a plain reading of the format finds it.
std::optional<std::uint64_t> StartOfBlockEndingAt(const Bytes& bytes, std::uint64_t end)
{
    if (end < 12 || std::memcmp(&bytes[end - 8], "vemra100", 8) != 0)
        return std::nullopt;
    const std::uint64_t v = std::uint64_t{bytes[end - 12]} | std::uint64_t{bytes[end - 11]} << 8
                            | std::uint64_t{bytes[end - 10]} << 16 | std::uint64_t{bytes[end - 9]} << 24;
    if (v > 0x7FFFFFFF || v + 8 < 14 || v + 8 > end)
        return std::nullopt;
    const std::uint64_t start = end - (v + 8);
    if (2 + std::uint64_t{bytes[start + 1]} > v + 8 - 12)
        return std::nullopt;
    return start;
}

bool WholeBlocksBetween(const Bytes& bytes, std::uint64_t from, std::uint64_t to)
{
    while (to > from) {
        const auto start = StartOfBlockEndingAt(bytes, to);
        if (!start)
            return false;
        to = *start;
    }
    return to == from;
}

// What the carrier must look like once a note of ours was acted on: a
// second, plain reading of the recovery rules.
Bytes AfterRepair(const Bytes& original, const Record& record)
{
    const std::uint64_t size = original.size();
    const auto cut = [&](std::uint64_t length) {
        return Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length));
    };
    if (record.kind == Record::Kind::Replace) {
        if (size != record.copyAt + record.newLength)
            return original;
        const auto start = StartOfBlockEndingAt(original, size);
        if (!start || *start != record.copyAt || !OurTypeByte(original, record.copyAt))
            return original;
        Bytes moved = cut(record.start);
        moved.insert(moved.end(), original.begin() + static_cast<std::ptrdiff_t>(record.copyAt), original.end());
        return moved;
    }
    if (size <= record.start || size > record.limit || !OurTypeByte(original, record.start))
        return original;
    if (record.kind == Record::Kind::Append && WholeBlocksBetween(original, record.formerSize, size))
        return original; // the append finished; only the note stayed
    return cut(record.formerSize);
}

std::optional<std::string> NoteOn(const std::string& path)
{
    char value[512];
    const ssize_t size = ::getxattr(path.c_str(), core::detail::kPendingAttribute, value, sizeof value);
    if (size >= 0)
        return std::string(value, static_cast<std::size_t>(size));
    // A file system without extended attributes holds no note; any other
    // failure to look counts as a note, so it is never overlooked.
    return errno == ENODATA || errno == ENOTSUP ? std::nullopt : std::optional<std::string>("?");
}

void CheckChain(const std::vector<core::BlockSummary>& blocks, std::uint64_t size)
{
    std::uint64_t end = size;
    for (const auto& block : blocks) {
        Check(block.length >= core::kMinBlockLength, "listed block at least 14 bytes");
        Check(block.offset + block.length == end, "listed blocks are contiguous from the end");
        end = block.offset;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = std::span(data, size);
    const bool bound = !input.empty() && (input[0] & 0x80) != 0;
    const std::size_t noteLength = input.empty() ? 0 : std::min<std::size_t>(input[0] & 0x7F, input.size() - 1);
    const std::string_view given(reinterpret_cast<const char*>(input.data() + (input.empty() ? 0 : 1)), noteLength);
    const auto carrierBytes = input.subspan(input.empty() ? 0 : 1 + noteLength);
    const Bytes original(carrierBytes.begin(), carrierBytes.end());

    const std::string folder = FreshFolder("list");
    const std::string carrier = folder + "/carrier.jpg";
    WriteFile(carrier, original);
    std::optional<std::string> note;
    std::optional<Record> ours;
    if (noteLength != 0) {
        core::detail::FileIdentity identity;
        const int fd = ::open(carrier.c_str(), O_RDONLY | O_CLOEXEC);
        Check(fd >= 0 && core::detail::ReadFileIdentity(fd, &identity) == 0, "the scratch file has an identity");
        ::close(fd);
        note = bound ? core::detail::FormatNoteOwner(core::detail::OwnerOf(identity)) + ' ' + std::string(given)
                     : std::string(given);
        // Where no file system here keeps the note, the carrier is read as it is.
        if (::setxattr(carrier.c_str(), core::detail::kPendingAttribute, note->data(), note->size(), 0) != 0) {
            Check(errno == ENOTSUP, "cannot put the note on the scratch carrier");
            note.reset();
        }
        // Ours: bound to this file (with its birth time, or unchanged since
        // its last write where it has none) and a record our writers make.
        struct statx now {};
        Check(::statx(AT_FDCWD, carrier.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &now) == 0, "statx");
        const bool unchanged = (now.stx_mask & STATX_BTIME) || (now.stx_ctime.tv_sec == now.stx_mtime.tv_sec
                                                                && now.stx_ctime.tv_nsec == now.stx_mtime.tv_nsec);
        if (note && bound && unchanged)
            ours = core::detail::ParsePendingRecord(given);
    }
    const Bytes expected = ours ? AfterRepair(original, *ours) : original;

    const auto probe = core::ProbeCarrier(carrier);
    Check(probe.ok(), "probe of a regular file works");
    Check(probe->size == expected.size(), "probe sees the repaired size");
    Check(ReadFile(carrier) == expected, "repair as the rules say, and nothing for a note not ours");
    if (ours)
        Check(!NoteOn(carrier), "a note of ours is gone after the repair");
    else
        Check(NoteOn(carrier) == note, "a reader leaves a note not ours where it is");
    const auto listed = core::ListBlocks(carrier);
    Check(listed.ok(), "listing a regular file works");
    CheckChain(*listed, expected.size());
    if (!listed->empty())
        Check(probe->lastBlock && probe->lastBlock->start == listed->front().offset, "probe and list agree");
    Check(ReadFile(carrier) == expected, "listing changes nothing");

    // A new block goes on top of exactly what was there, and comes off again.
    Check(core::HideText(carrier, "fuzz", "on top").ok(), "hiding into a regular file works");
    Bytes withBlock = expected;
    const Bytes block = core::BuildTextBlock("fuzz", "on top");
    withBlock.insert(withBlock.end(), block.begin(), block.end());
    Check(ReadFile(carrier) == withBlock, "hide appends exactly one block");
    Check(!NoteOn(carrier), "no note left after a hide");
    const auto relisted = core::ListBlocks(carrier);
    Check(relisted.ok() && !relisted->empty() && relisted->front().offset == expected.size(), "new block listed first");
    CheckChain(*relisted, withBlock.size());
    const auto unlocked = core::UnlockLastBlock(carrier, "fuzz");
    Check(unlocked.ok(), "new block unlocks");
    Check(core::CutLastBlock(carrier, *unlocked).ok(), "new block cuts");
    Check(ReadFile(carrier) == expected, "cut gives back the bytes before");
    return 0;
}
