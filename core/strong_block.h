#pragma once
// The strong block: a password-derived key (Argon2id) and authenticated
// encryption in chunks (XChaCha20-Poly1305 through libsodium's secretstream).
// It ends with the same trailer as the legacy blocks, so locating, listing and
// cutting treat it like any other block; its password-length byte is 0, so a
// reader that only knows the legacy kind never accepts a password for it.
//
//   offset  width  contents
//   0       1      type 0x53 'S'
//   1       1      0x00 (no stored password)
//   2       1      format version, 1
//   3       4      Argon2id passes (t), uint32 little-endian
//   7       4      Argon2id memory in KiB (m), uint32 little-endian
//   11      16     salt
//   27      24     secretstream header
//   51      ...    chunks: each C + 17 bytes (C = 1 MiB), the last 18 .. C + 17
//   L-12    4      V = L - 8, int32 little-endian
//   L-8     8      "vemra100"
//
// Key: Argon2id v1.3 (t, m, parallelism 1) of the password and salt, 32
// bytes. The plaintext stream is the payload kind (0x31 text, 0x32 file), for
// a file one name-length byte and the name, then the content; it is cut into
// chunks of C bytes, the last one shorter or equal. Every chunk but the last
// carries the tag MESSAGE (0), the last FINAL (3); the first chunk has the 51
// header bytes as additional data, so no header field can be changed unseen.
// Pure computation on caller-owned buffers; file I/O is in strong_carrier.

#include "core/block_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk::core {

enum class BlockCipher { Legacy, Strong };

inline constexpr std::uint8_t kStrongBlockType = 0x53; // 'S'
inline constexpr std::uint8_t kStrongVersion = 1;
inline constexpr std::size_t kStrongHeaderSize = 51;
inline constexpr std::size_t kStrongSaltSize = 16;
inline constexpr std::size_t kStrongStreamHeaderSize = 24;
inline constexpr std::size_t kStrongKeySize = 32;
inline constexpr std::size_t kStrongChunkSize = std::size_t{1} << 20; // plaintext per chunk
inline constexpr std::size_t kStrongChunkOverhead = 17;              // tag byte + MAC per chunk
inline constexpr std::size_t kMinStrongPasswordLength = 8;
inline constexpr std::size_t kMaxStrongPasswordLength = 1023;
// Costs a reader accepts: a hostile block must not make us spend gigabytes or minutes.
inline constexpr std::uint32_t kStrongMinPasses = 1;
inline constexpr std::uint32_t kStrongMaxPasses = 10;
inline constexpr std::uint32_t kStrongMinMemoryKiB = 8;
inline constexpr std::uint32_t kStrongMaxMemoryKiB = 256 * 1024;

// 8 to 1023 bytes.
bool IsValidStrongPassword(std::string_view password);

// True for the first two bytes of a strong block.
bool IsStrongBlockHead(std::uint8_t typeByte, std::uint8_t passwordLength);

// False when libsodium cannot start (no random source); safe to call from any thread, any number of times.
bool StrongCryptoReady();

struct StrongCost {
    std::uint32_t passes = 0;    // Argon2id t
    std::uint32_t memoryKiB = 0; // Argon2id m
    bool operator==(const StrongCost&) const = default;
};
// What new blocks use: libsodium's interactive cost (2 passes, 64 MiB).
StrongCost StrongWriteCost();

struct StrongHeader {
    std::uint8_t version = kStrongVersion;
    StrongCost cost;
    std::array<std::uint8_t, kStrongSaltSize> salt{};
    std::array<std::uint8_t, kStrongStreamHeaderSize> streamHeader{};
};
std::array<std::uint8_t, kStrongHeaderSize> SerializeStrongHeader(const StrongHeader& header);
// nullopt when the bytes are no strong head, another version, or a cost out of bounds.
std::optional<StrongHeader> ParseStrongHeader(std::span<const std::uint8_t> bytes);

// A derived key, wiped when destroyed.
struct StrongKey {
    StrongKey() = default;
    StrongKey(const StrongKey&) = default;
    StrongKey& operator=(const StrongKey&) = default;
    ~StrongKey();
    std::array<std::uint8_t, kStrongKeySize> bytes{};
};
// False when the memory for the derivation cannot be had.
bool DeriveStrongKey(std::string_view password, const StrongHeader& header, StrongKey* key);
// A random salt and the write cost, for a new block.
StrongHeader NewStrongHeader();

// How a strong block of length L is cut into chunks; nullopt when L cannot be one.
struct StrongLayout {
    std::uint64_t chunkCount = 0;
    std::uint64_t plainLength = 0;      // the whole plaintext stream
    std::uint64_t lastCipherLength = 0; // the last chunk's bytes (18 .. C + 17)
};
std::optional<StrongLayout> StrongLayoutOf(std::uint64_t blockLength);
// L for a plaintext stream of plainLength bytes; nullopt when V would not fit.
std::optional<std::uint64_t> StrongBlockLength(std::uint64_t plainLength);
// Bytes of ciphertext of chunk index (0-based) in a block with this layout.
std::uint64_t StrongChunkCipherLength(const StrongLayout& layout, std::uint64_t index);

// The start of the plaintext stream: kind, and for a file m and the name.
std::vector<std::uint8_t> BuildStrongPayloadHead(BlockKind kind, std::string_view name);
struct StrongPayloadHead {
    BlockKind kind = BlockKind::Text;
    std::string fileName;
    std::size_t contentStart = 0; // where the content begins in the first chunk
};
// nullopt for an unknown kind or a name running past the first chunk.
std::optional<StrongPayloadHead> ParseStrongPayloadHead(std::span<const std::uint8_t> firstChunk);

// Encrypts the chunks of one block in order.
class StrongChunkWriter {
public:
    // Fills header.streamHeader; the header then is final and goes in front.
    StrongChunkWriter(const StrongKey& key, StrongHeader& header);
    StrongChunkWriter(const StrongChunkWriter&) = delete;
    StrongChunkWriter& operator=(const StrongChunkWriter&) = delete;
    ~StrongChunkWriter();
    // cipher must hold plain.size() + 17 bytes; final marks the last chunk.
    void Push(std::span<const std::uint8_t> plain, std::span<std::uint8_t> cipher, bool final);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::array<std::uint8_t, kStrongHeaderSize> m_header{};
    bool m_first = true;
};

// Decrypts the chunks of one block in order, checking that each authenticates
// and carries the tag its place demands.
class StrongChunkReader {
public:
    StrongChunkReader(const StrongKey& key, std::span<const std::uint8_t> headerBytes, const StrongLayout& layout);
    StrongChunkReader(const StrongChunkReader&) = delete;
    StrongChunkReader& operator=(const StrongChunkReader&) = delete;
    ~StrongChunkReader();
    bool Done() const { return m_next == m_layout.chunkCount; }
    std::uint64_t NextIndex() const { return m_next; }
    std::uint64_t NextCipherLength() const { return StrongChunkCipherLength(m_layout, m_next); }
    // plain must hold cipher.size() - 17 bytes. False when the chunk is not
    // authentic, out of place, or its tag is wrong for its place.
    bool Next(std::span<const std::uint8_t> cipher, std::span<std::uint8_t> plain);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::array<std::uint8_t, kStrongHeaderSize> m_header{};
    StrongLayout m_layout;
    std::uint64_t m_next = 0;
    bool m_broken = false;
};

// Whole blocks in memory, for tests and fuzzing (the carrier operations stream).
std::vector<std::uint8_t> BuildStrongBlock(const StrongKey& key, StrongHeader header, BlockKind kind,
                                           std::string_view name, std::span<const std::uint8_t> content);
struct UnpackedStrongBlock {
    BlockKind kind = BlockKind::Text;
    std::string fileName;
    std::vector<std::uint8_t> content;
};
std::optional<UnpackedStrongBlock> UnpackStrongBlock(std::span<const std::uint8_t> block, const StrongKey& key);

namespace testing {
// Tests may write blocks at a lower cost (within the reader's bounds); nullopt restores the default.
void SetStrongWriteCost(std::optional<StrongCost> cost);
} // namespace testing

} // namespace tavrisk::core
