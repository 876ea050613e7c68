// The strong block's reader on arbitrary bytes: header, layout and chunk
// checks in memory under a key made from the input, the carrier-file reader
// (unlock, read, extract) where the block asks for a cheap key derivation, and
// a block built from the input that must come back whole and must fail once
// any one of its bytes is changed.

#include "core/carrier.h"
#include "core/strong_block.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace tavrisk;
using namespace tavrisk::fuzz;

namespace {

// Argon2id at this cost takes microseconds; dearer blocks are only parsed.
constexpr core::StrongCost kCheapCost{1, 8};
// The carrier-file reader runs only when the block's header asks for at most this much memory and
// at most this many passes, so each input stays fast.
constexpr std::uint32_t kFuzzMaxMemoryKiB = 64;
constexpr std::uint32_t kFuzzMaxPasses = 2;

// Fills every key byte by cycling through the password's bytes, so the in-memory checks and the
// round trip get a key with no derivation cost; for example "ab" gives a, b, a, b and so on.
core::StrongKey KeyFrom(std::string_view password)
{
    core::StrongKey key;
    for (std::size_t i = 0; i < key.bytes.size(); ++i)
        key.bytes[i] = password.empty() ? 0 : static_cast<std::uint8_t>(password[i % password.size()]);
    return key;
}

// Nothing is asserted unless the unpack succeeds: a refused block is a normal result, but an
// accepted one must agree with the parsed header and with the layout worked out from the block's
// size.
void CheckInMemory(std::span<const std::uint8_t> carrier, const core::StrongKey& key)
{
    const auto where = core::LocateBlock(carrier);
    if (!where)
        return;
    // The block is taken as everything from its start to the end of the carrier.
    const auto block = carrier.subspan(static_cast<std::size_t>(where->start));
    const auto layout = core::StrongLayoutOf(block.size());
    const auto unpacked = core::UnpackStrongBlock(block, key);
    if (!unpacked)
        return;
    Check(layout.has_value() && core::ParseStrongHeader(block).has_value(), "only a well-formed block unpacks");
    // The plaintext holds one byte ahead of a text's content, or two bytes plus the name for a
    // file; for example a file named "a.txt" with 10 content bytes needs a plainLength of 10 + 2 +
    // 5 = 17.
    const std::uint64_t head = unpacked->kind == core::BlockKind::Text ? 1 : 2 + unpacked->fileName.size();
    Check(unpacked->content.size() + head == layout->plainLength, "content fills the plaintext stream");
}

// Runs the real file path: the carrier is written to a scratch file, unlocked with the typed
// password, then read or extracted according to the block's kind.
void CheckCarrierReader(std::span<const std::uint8_t> carrier, std::string_view password)
{
    const auto where = core::LocateBlock(carrier);
    if (!where || password.empty())
        return;
    const auto header = core::ParseStrongHeader(carrier.subspan(static_cast<std::size_t>(where->start)));
    // Blocks whose header fails to parse or asks for a dearer derivation are skipped, so the real
    // key derivation only ever runs at a small cost.
    if (!header || header->cost.memoryKiB > kFuzzMaxMemoryKiB || header->cost.passes > kFuzzMaxPasses)
        return;
    const std::string folder = FreshFolder("strong");
    const std::string path = folder + "/carrier.jpg";
    WriteFile(path, carrier);
    const auto block = core::UnlockLastBlock(path, password);
    if (block) {
        Check(block->cipher == core::BlockCipher::Strong, "a strong head unlocks as strong");
        if (block->kind == core::BlockKind::Text) {
            const auto text = core::ReadHiddenText(path, *block);
            Check(text.ok() || text.status() == core::Status::DataDamaged, "text verified or refused");
        } else {
            const std::string out = folder + "/out";
            // The out path is inside folder, because folder is the scratch root's "strong" entry;
            // the fresh call makes it empty before extraction.
            FreshFolder("strong/out");
            const auto extracted = core::ExtractHiddenFile(path, *block, out, false);
            const auto names = ListFolder(out);
            // A successful extraction must leave exactly one file, and a refused one none at all.
            Check(extracted.ok() ? names.size() == 1 : names.empty(), "a refused extraction leaves no file");
        }
    }
    // Checked on every path, including a failed unlock, before the scratch folder is removed.
    Check(ReadFile(path) == Bytes(carrier.begin(), carrier.end()), "reading never changes the carrier");
    RemoveTree(folder);
}

// Builds a block from the input under a cheap cost, unpacks it with the same key, and then flips
// one bit to show that the damage is caught.
void CheckRoundTrip(std::span<const std::uint8_t> carrier, std::string_view password)
{
    const auto key = KeyFrom(password);
    core::StrongHeader header;
    header.cost = kCheapCost;
    // The salt is the key's first salt.size() bytes, so the built header depends on the password.
    std::copy_n(key.bytes.begin(), header.salt.size(), header.salt.begin());
    const std::string_view asText(reinterpret_cast<const char*>(carrier.data()), carrier.size());
    const std::string_view name = asText.substr(0, std::min<std::size_t>(asText.size(), 40));
    // The password's length picks the kind: "ab" hides a text and "abc" hides a file.
    const auto kind = password.size() % 2 == 0 ? core::BlockKind::Text : core::BlockKind::File;
    Bytes block = core::BuildStrongBlock(key, header, kind, name, carrier);
    const auto unpacked = core::UnpackStrongBlock(block, key);
    Check(unpacked.has_value(), "a built block unpacks");
    Check(unpacked->kind == kind && unpacked->content == Bytes(carrier.begin(), carrier.end()), "round trip");
    // Names are compared only for files.
    Check(kind == core::BlockKind::Text || unpacked->fileName == name, "name round trip");

    // Any one byte changed before the trailer, and the block is refused.
    const std::size_t body = block.size() - core::kTrailerSize;
    // The byte to change is chosen from the input itself; for example, a carrier of size 10
    // starting with 2, in a block whose body is 60 bytes, gives (2 × 131 + 10) % 60 = 32.
    const std::size_t at = (carrier.empty() ? 0 : carrier[0] * 131u + carrier.size()) % body;
    // The mask is a single nonzero bit, so the chosen byte always changes; a 3-byte password flips
    // bit 3 (0x08).
    block[at] ^= static_cast<std::uint8_t>(1u << (password.size() % 8));
    Check(!core::UnpackStrongBlock(block, key).has_value(), "a changed byte is detected");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [password, carrier] = SplitInput(std::span(data, size));
    CheckInMemory(carrier, KeyFrom(password));
    CheckCarrierReader(carrier, password);
    // The round trip is limited to carriers of 4096 bytes or fewer, which bounds the work of
    // building the block.
    if (carrier.size() <= 4096)
        CheckRoundTrip(carrier, password);
    return 0;
}
