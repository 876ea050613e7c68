// Locating, checking and unpacking the last block of arbitrary bytes with an
// arbitrary typed password, all in memory; and a block built from the same
// bytes must come back whole.

#include "core/block_format.h"
#include "core/carrier.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace tavrisk;
using namespace tavrisk::fuzz;

namespace {

// The content range must lie between the block's first two bytes and its trailer, and must end
// exactly where the trailer begins.
void CheckUnpacked(std::span<const std::uint8_t> block, const core::UnpackedBlock& unpacked)
{
    const std::uint64_t payloadEnd = block.size() - core::kTrailerSize;
    Check(unpacked.contentOffset >= 2 && unpacked.contentOffset <= payloadEnd, "content starts inside the block");
    Check(unpacked.contentOffset + unpacked.contentLength == payloadEnd, "content ends at the length word");
    if (unpacked.kind == core::BlockKind::Text) {
        Check(block[0] == core::kTextBlockType, "only type 0x31 is text");
        Check(unpacked.text.size() <= unpacked.contentLength, "text within its range");
        // Text is cut at its first zero byte, so none may remain inside it.
        Check(unpacked.text.find('\0') == std::string::npos, "text ends before a zero byte");
    } else {
        Check(unpacked.fileName.size() <= core::kMaxNameLength, "stored name fits its length byte");
    }
}

// Whatever the name, it becomes one harmless component.
void CheckSanitized(std::string_view stored)
{
    // Takes the whole carrier as a stored name, so zero bytes, separators, "." and ".." all reach
    // the sanitizer.
    const std::string name = core::SanitizedFileName(stored);
    Check(!name.empty() && name != "." && name != "..", "sanitized name is a real name");
    Check(name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos, "sanitized name has no separator");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [password, carrier] = SplitInput(std::span(data, size));

    // Arbitrary bytes: whatever is found stays inside the carrier.
    if (const auto where = core::LocateBlock(carrier)) {
        // Anything LocateBlock reports must be at least the minimum length and must run to the
        // carrier's last byte.
        Check(where->length >= core::kMinBlockLength, "block at least 14 bytes");
        Check(where->start + where->length == carrier.size(), "block ends at the end");
        const auto block = carrier.subspan(static_cast<std::size_t>(where->start));
        const bool passed = core::CheckPassword(block, password);
        Check(!passed || !password.empty(), "an empty password never passes");
        // A refused unpack is allowed only when the block's second byte plus two runs past the
        // start of the trailer, or the block is not of the text type.
        if (const auto unpacked = core::UnpackBlock(block, password))
            CheckUnpacked(block, *unpacked);
        else
            Check(block[1] + 2u > block.size() - core::kTrailerSize || block[0] != core::kTextBlockType,
                  "a sound text block unpacks");
    }
    // FileNameOfPath is called only to make sure that arbitrary bytes do not crash it; its result
    // is not checked.
    CheckSanitized(std::string_view(reinterpret_cast<const char*>(carrier.data()), carrier.size()));
    (void)core::FileNameOfPath(std::string_view(reinterpret_cast<const char*>(carrier.data()), carrier.size()));

    // Round trip: the carrier's bytes hidden as a text and as a file under the
    // typed password come back exactly, found from the end of image + block.
    if (password.empty() || password.find('\0') != std::string_view::npos)
        return 0;
    const std::string_view asText(reinterpret_cast<const char*>(carrier.data()), carrier.size());
    // The file name is the carrier's first 40 bytes at most.
    const std::string_view name = asText.substr(0, std::min<std::size_t>(asText.size(), 40));
    // Hides the same bytes once as text and once as a file, each time appended after the carrier's
    // own bytes.
    for (const bool asFile : {false, true}) {
        Bytes joined(carrier.begin(), carrier.end());
        const Bytes block = asFile ? core::BuildFileBlock(password, name, carrier)
                                   : core::BuildTextBlock(password, asText);
        joined.insert(joined.end(), block.begin(), block.end());
        const auto where = core::LocateBlock(joined);
        // The block built onto the carrier must be found exactly where it was appended, and at its
        // full length.
        Check(where && where->start == carrier.size() && where->length == block.size(), "built block located");
        Check(core::CheckPassword(block, password), "its own password passes");
        const auto unpacked = core::UnpackBlock(block, password);
        Check(unpacked.has_value(), "built block unpacks");
        if (asFile) {
            Check(unpacked->kind == core::BlockKind::File && unpacked->fileName == name, "file name round trip");
            // ScrambleWithPassword is run over the bytes between the two-byte head and the
            // trailer, and the content is then looked up at contentOffset - 2, because this copy
            // starts at block byte 2.
            Bytes plain(block.begin() + 2, block.end() - static_cast<std::ptrdiff_t>(core::kTrailerSize));
            core::ScrambleWithPassword(plain, password);
            Check(unpacked->contentLength == carrier.size()
                      && std::equal(carrier.begin(), carrier.end(),
                                    plain.begin() + static_cast<std::ptrdiff_t>(unpacked->contentOffset - 2)),
                  "file content round trip");
        } else {
            Check(unpacked->kind == core::BlockKind::Text, "text kind round trip");
            // Only the text up to the first zero byte comes back; for example "ab\0cd" returns
            // "ab".
            Check(unpacked->text == asText.substr(0, asText.find('\0')), "text round trip");
        }
    }
    return 0;
}
