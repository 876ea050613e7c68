// Listing stacked blocks of an arbitrary carrier file that may carry an
// arbitrary pending-operation note, then hiding into it and cutting again.
// Input: first byte = note length r (0: no note), next r bytes = the note's
// value, the rest = the carrier's bytes.

#include "core/carrier.h"
#include "core/carrier_pending.h"
#include "fuzz_support.h"

#include <cerrno>
#include <sys/xattr.h>

using namespace tavrisk;
using namespace tavrisk::fuzz;

namespace {

// What the carrier must look like once the note was acted on: a second,
// plain reading of the recovery rules.
Bytes AfterRepair(const Bytes& original, const std::optional<core::detail::PendingRecord>& record)
{
    using Kind = core::detail::PendingRecord::Kind;
    if (!record)
        return original;
    const std::uint64_t size = original.size();
    if (record->kind == Kind::Append) {
        if (size > record->formerSize && size <= record->limit)
            return Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(record->formerSize));
        return original;
    }
    if (size == record->start + record->newLength || size != record->copyAt + record->newLength)
        return original;
    const auto copy = std::span(original).subspan(static_cast<std::size_t>(record->copyAt));
    const auto trailer = core::LocateBlockFromTrailer(copy.last(core::kTrailerSize), copy.size());
    if (!trailer || trailer->start != 0)
        return original;
    Bytes moved(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(record->start));
    moved.insert(moved.end(), copy.begin(), copy.end());
    return moved;
}

// A file system without extended attributes can hold no note; any other
// failure to look counts as a note, so it is never overlooked.
bool HasNote(const std::string& path)
{
    if (::getxattr(path.c_str(), core::detail::kPendingAttribute, nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != ENOTSUP;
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
    const std::size_t noteLength = input.empty() ? 0 : std::min<std::size_t>(input[0], input.size() - 1);
    const std::string_view note(reinterpret_cast<const char*>(input.data() + (input.empty() ? 0 : 1)), noteLength);
    const auto carrierBytes = input.subspan(input.empty() ? 0 : 1 + noteLength);
    const Bytes original(carrierBytes.begin(), carrierBytes.end());

    const std::string folder = FreshFolder("list");
    const std::string carrier = folder + "/carrier.jpg";
    WriteFile(carrier, original);
    std::optional<core::detail::PendingRecord> record;
    if (noteLength != 0) {
        // Where no file system here keeps the note, the carrier is read as it is.
        if (::setxattr(carrier.c_str(), core::detail::kPendingAttribute, note.data(), note.size(), 0) == 0)
            record = core::detail::ParsePendingRecord(note);
        else if (errno != ENOTSUP)
            Fail("cannot put the note on the scratch carrier");
    }
    const Bytes expected = AfterRepair(original, record);

    const auto probe = core::ProbeCarrier(carrier);
    Check(probe.ok(), "probe of a regular file works");
    Check(probe->size == expected.size(), "probe sees the repaired size");
    Check(ReadFile(carrier) == expected, "repair as the rules say");
    // A note of ours is gone once acted on; one that is not ours waits for the next change.
    if (record)
        Check(!HasNote(carrier), "the note is gone after the repair");
    const auto listed = core::ListBlocks(carrier);
    Check(listed.ok(), "listing a regular file works");
    CheckChain(*listed, expected.size());
    if (!listed->empty())
        Check(probe->lastBlock && probe->lastBlock->start == listed->front().offset, "probe and list agree");

    // A new block goes on top of exactly what was there, and comes off again.
    Check(core::HideText(carrier, "fuzz", "on top").ok(), "hiding into a regular file works");
    Bytes withBlock = expected;
    const Bytes block = core::BuildTextBlock("fuzz", "on top");
    withBlock.insert(withBlock.end(), block.begin(), block.end());
    Check(ReadFile(carrier) == withBlock, "hide appends exactly one block");
    Check(!HasNote(carrier), "no note left after a hide");
    const auto relisted = core::ListBlocks(carrier);
    Check(relisted.ok() && !relisted->empty() && relisted->front().offset == expected.size(), "new block listed first");
    CheckChain(*relisted, withBlock.size());
    const auto unlocked = core::UnlockLastBlock(carrier, "fuzz");
    Check(unlocked.ok(), "new block unlocks");
    Check(core::CutLastBlock(carrier, *unlocked).ok(), "new block cuts");
    Check(ReadFile(carrier) == expected, "cut gives back the bytes before");
    return 0;
}
