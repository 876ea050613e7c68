// Byte layout of the two block kinds: building, locating from the trailer,
// unpacking, and the stored file name of a path.

#include "core/block_format.h"
#include "core/secure_wipe.h"

#include <algorithm>
#include <cstring>

namespace tavrisk::core {

namespace {

// Returns L = fixed + payload only when L - 8 fits the length word, that is, when L is at most
// 2147483655.
std::optional<std::uint64_t> FitLengthWord(std::uint64_t fixed, std::uint64_t payload)
{
    // L - 8 must fit the signed 32-bit length word; compare before adding so
    // that a huge payload cannot wrap.
    const auto limit = static_cast<std::uint64_t>(kMaxLengthWord) + 8;
    if (payload > limit || fixed + payload > limit)
        return std::nullopt;
    return fixed + payload;
}

void Append(std::vector<std::uint8_t>& out, std::string_view bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

// The fixed part of 14 is the type byte, the n byte and the 12-byte trailer. Example: a 6-byte
// password and 10 bytes of text give L = 30.
std::optional<std::uint64_t> TextBlockLength(std::size_t passwordLength, std::uint64_t textLength)
{
    return FitLengthWord(passwordLength + 14, textLength);
}

std::optional<std::uint64_t> FileBlockLength(std::size_t passwordLength, std::size_t nameLength,
                                             std::uint64_t contentLength)
{
    // One more fixed byte for m. Example: password 6, name 5 and content 100 give L = 6 + 5 + 15 +
    // 100 = 126.
    return FitLengthWord(passwordLength + nameLength + 15, contentLength);
}

std::vector<std::uint8_t> BuildBlockHead(BlockKind kind, std::string_view password, std::string_view name)
{
    std::vector<std::uint8_t> head;
    head.reserve(3 + password.size() + name.size());
    head.push_back(kind == BlockKind::Text ? kTextBlockType : kFileBlockType);
    // These casts keep only the low byte, so n and m above 255 are the caller's to rule out.
    head.push_back(static_cast<std::uint8_t>(password.size()));
    Append(head, password);
    // Only the password bytes at offsets 2 to 2 + n - 1 are encoded; the type and n bytes stay
    // plain.
    EncodePassword(std::span(head).subspan(2, password.size()));
    if (kind == BlockKind::File) {
        head.push_back(static_cast<std::uint8_t>(name.size()));
        Append(head, name);
    }
    return head;
}

std::vector<std::uint8_t> BuildTrailer(std::uint64_t blockLength)
{
    // Example: L = 30 gives V = 22, written as 16 00 00 00 before the magic.
    const auto v = static_cast<std::uint32_t>(blockLength - 8);
    std::vector<std::uint8_t> trailer = {
        static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    Append(trailer, kMagic);
    return trailer;
}

namespace {

std::vector<std::uint8_t> BuildBlock(BlockKind kind, std::string_view password, std::string_view name,
                                     std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> block = BuildBlockHead(kind, password, name);
    const std::uint64_t length = block.size() + payload.size() + kTrailerSize;
    // Reserving the full length up front lets the payload and the trailer be inserted without
    // another growth.
    block.reserve(length);
    block.insert(block.end(), payload.begin(), payload.end());
    // Everything from offset 2 on (encoded password, m, name and payload) is scrambled from index
    // 0. The trailer is appended afterwards, so it stays plain and can be read without a password.
    ScrambleWithPassword(std::span(block).subspan(2), password, 0);
    const auto trailer = BuildTrailer(length);
    block.insert(block.end(), trailer.begin(), trailer.end());
    return block;
}

} // namespace

std::vector<std::uint8_t> BuildTextBlock(std::string_view password, std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return BuildBlock(BlockKind::Text, password, {}, std::span(bytes, text.size()));
}

std::vector<std::uint8_t> BuildFileBlock(std::string_view password, std::string_view name,
                                         std::span<const std::uint8_t> content)
{
    return BuildBlock(BlockKind::File, password, name, content);
}

std::optional<BlockLocation> LocateBlockFromTrailer(std::span<const std::uint8_t> lastTwelveBytes,
                                                    std::uint64_t carrierSize)
{
    if (carrierSize < kTrailerSize || lastTwelveBytes.size() < kTrailerSize)
        return std::nullopt;
    // Only the final 12 bytes of the span count, so a longer tail may be passed.
    const auto trailer = lastTwelveBytes.last(kTrailerSize);
    if (std::memcmp(trailer.data() + 4, kMagic.data(), kMagic.size()) != 0)
        return std::nullopt;
    // V is read little-endian from the first four trailer bytes, after the magic has matched in
    // the last eight.
    const std::uint32_t raw = std::uint32_t{trailer[0]} | std::uint32_t{trailer[1]} << 8
                              | std::uint32_t{trailer[2]} << 16 | std::uint32_t{trailer[3]} << 24;
    if (raw > static_cast<std::uint32_t>(kMaxLengthWord))
        return std::nullopt; // negative as a signed 32-bit word
    const std::uint64_t length = std::uint64_t{raw} + 8;
    // Below 14, not even an empty text block with no password fits. Above the carrier size, the
    // block would start before offset 0.
    if (length < kMinBlockLength || length > carrierSize)
        return std::nullopt;
    // Example: a 1000-byte carrier with V = 22 gives L = 30, and the block starts at 970.
    return BlockLocation{carrierSize - length, length};
}

std::optional<BlockLocation> LocateBlock(std::span<const std::uint8_t> carrier)
{
    // Guards carrier.last(), which needs at least 12 elements.
    if (carrier.size() < kTrailerSize)
        return std::nullopt;
    return LocateBlockFromTrailer(carrier.last(kTrailerSize), carrier.size());
}

std::optional<UnpackedBlock> UnpackBlock(std::span<const std::uint8_t> block, std::string_view password)
{
    const std::uint64_t length = block.size();
    if (length < kMinBlockLength)
        return std::nullopt;
    const std::size_t n = block[1];
    const std::uint64_t payloadEnd = length - kTrailerSize; // offset of the length word
    if (2 + n > payloadEnd)
        return std::nullopt; // password runs into the length word
    // The copy spans offsets 2 to L - 13, leaving out the type byte, n and the trailer, so its
    // index 0 matches where the scramble starts.
    std::vector<std::uint8_t> copy(block.begin() + 2, block.begin() + static_cast<std::ptrdiff_t>(payloadEnd));
    detail::WipeOnExit wipeCopy(copy); // unscrambled payload
    ScrambleWithPassword(copy, password, 0);

    UnpackedBlock result;
    if (block[0] == kTextBlockType) {
        result.kind = BlockKind::Text;
        const auto text = std::span(copy).subspan(n);
        const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
        result.text.assign(text.begin(), end);
        // These offsets are within the block. Example: n = 6 and L = 30 give content at offsets 8
        // to 17, length 10, which includes any bytes after a zero.
        result.contentOffset = 2 + n;
        result.contentLength = payloadEnd - (2 + n);
        return result;
    }
    // Any other type byte is read as a file block.
    result.kind = BlockKind::File;
    // The m byte sits at offset 2 + n, so it too must lie before the length word.
    if (3 + n > payloadEnd)
        return std::nullopt;
    const std::size_t m = copy[n];
    if (3 + n + m > payloadEnd)
        return std::nullopt; // name runs into the length word
    result.fileName.assign(copy.begin() + static_cast<std::ptrdiff_t>(n + 1),
                           copy.begin() + static_cast<std::ptrdiff_t>(n + 1 + m));
    // Example: n = 6, m = 5 and L = 126 give payloadEnd 114, content offset 14 and length 100.
    result.contentOffset = 3 + n + m;
    result.contentLength = payloadEnd - result.contentOffset;
    return result;
}

std::string FileNameOfPath(std::string_view path, char separator)
{
    // Index 0 is never examined: a path whose only separator leads it has no name.
    for (std::size_t i = path.size(); i-- > 1;) {
        if (path[i] == separator)
            return std::string(path.substr(i + 1));
    }
    // Also reached for an empty path, since the loop test fails before any index is read.
    return "hidden_file";
}

} // namespace tavrisk::core
