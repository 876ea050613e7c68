#pragma once
// The hidden-data block: byte layout, password encoding and scramble, locating
// the last block of a carrier and checking a typed password. Pure computation
// on caller-owned buffers; no file I/O here.
//
// Text block:  0x31 | n | enc(password)[n] | text[t]           | V (int32 LE) | "vemra100"
// File block:  0x32 | n | enc(password)[n] | m | name[m] | content[f] | V | "vemra100"
// V = L - 8. Offsets 2 .. L-13 are XOR-scrambled with the plain password.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk::core {

inline constexpr std::uint8_t kTextBlockType = 0x31;   // '1'
inline constexpr std::uint8_t kFileBlockType = 0x32;   // '2'
inline constexpr std::string_view kMagic = "vemra100";
inline constexpr std::string_view kPasswordKey = "april09_1998";
inline constexpr std::uint8_t kEncodingOffset = 15;
inline constexpr std::size_t kScramblePeriod = 4;
inline constexpr std::size_t kTrailerSize = 12;          // length word + magic
inline constexpr std::size_t kMaxNameLength = 255;       // m is one byte
inline constexpr std::size_t kMaxStoredPasswordLength = 255; // n is one byte
inline constexpr std::size_t kMinNewPasswordLength = 4;  // rule for choosing a password
inline constexpr std::size_t kMaxNewPasswordLength = 12;
inline constexpr std::int64_t kMaxLengthWord = 2147483647; // V is signed 32-bit
inline constexpr std::uint64_t kMinBlockLength = 14;     // text block, n = 0, t = 0

enum class BlockKind { Text, File };

// Encode / decode n password bytes in place (key positions past 12 count as 0).
void EncodePassword(std::span<std::uint8_t> bytes);
void DecodePassword(std::span<std::uint8_t> bytes);

// XOR bytes with password[(startIndex + i) mod 4]; a position at or beyond the
// password's length counts as 0. startIndex is the index of bytes[0] counted
// from block offset 2, so a block can be scrambled in pieces.
void ScrambleWithPassword(std::span<std::uint8_t> bytes, std::string_view password,
                          std::uint64_t startIndex = 0);

// True when password is acceptable for a new block: 4 to 12 bytes.
bool IsValidNewPassword(std::string_view password);

// Whole blocks in memory (callers that stream use the header/trailer helpers).
// The caller guarantees 1 <= password size <= 255, name size <= 255 and that the
// block fits the length word (see TextBlockLength / FileBlockLength).
std::vector<std::uint8_t> BuildTextBlock(std::string_view password, std::string_view text);
std::vector<std::uint8_t> BuildFileBlock(std::string_view password, std::string_view name,
                                         std::span<const std::uint8_t> content);

// L of a block; std::nullopt when L - 8 would not fit the signed length word.
std::optional<std::uint64_t> TextBlockLength(std::size_t passwordLength, std::uint64_t textLength);
std::optional<std::uint64_t> FileBlockLength(std::size_t passwordLength, std::size_t nameLength,
                                             std::uint64_t contentLength);

// The plain (unscrambled) bytes of a block up to its payload: type, n, encoded
// password and, for a file block, m and the name. Scramble it from index 0.
std::vector<std::uint8_t> BuildBlockHead(BlockKind kind, std::string_view password,
                                         std::string_view name = {});
// The 12 trailing bytes: V = blockLength - 8 little-endian, then the magic.
std::vector<std::uint8_t> BuildTrailer(std::uint64_t blockLength);

struct BlockLocation {
    std::uint64_t start = 0;    // offset of the type byte in the carrier
    std::uint64_t length = 0;   // L, trailer included
    bool operator==(const BlockLocation&) const = default;
};

// Locate the last block from the carrier's final 12 bytes and its size.
// Returns nullopt for no magic, a carrier under 12 bytes, or a malformed length
// word (negative, smaller than the smallest block, larger than the carrier).
std::optional<BlockLocation> LocateBlockFromTrailer(std::span<const std::uint8_t> lastTwelveBytes,
                                                    std::uint64_t carrierSize);
// The same on a whole carrier held in memory.
std::optional<BlockLocation> LocateBlock(std::span<const std::uint8_t> carrier);

// Check a typed password against a block's head (at least its first 2 + n
// bytes, n = head[1]). False also when the head is too short for n.
bool CheckPassword(std::span<const std::uint8_t> blockHead, std::string_view typed);

// A block unpacked in memory after CheckPassword passed.
struct UnpackedBlock {
    BlockKind kind = BlockKind::Text;
    std::string text;                  // text block: up to the first zero byte
    std::string fileName;              // file block: stored name, as stored
    std::uint64_t contentOffset = 0;   // file block: content range within the block
    std::uint64_t contentLength = 0;
};
// Unscrambles a copy of the block with password and unpacks it. nullopt when the
// block is malformed (name or password running into the length word).
std::optional<UnpackedBlock> UnpackBlock(std::span<const std::uint8_t> block, std::string_view password);

// The name under which a hidden file is stored: the text after the last
// separator found scanning from the end down to index 1; "hidden_file" when
// there is none.
std::string FileNameOfPath(std::string_view path, char separator = '/');

} // namespace tavrisk::core
