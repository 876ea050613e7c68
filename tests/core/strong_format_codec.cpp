/*
 * Builds and parses strong blocks with libsodium alone: a 51-byte header of type bytes, Argon2id
 * passes and memory, salt and secretstream header; an XChaCha20-Poly1305 secretstream carrying the
 * plaintext in 1048576-byte pieces; then a 12-byte trailer of a length word and an 8-byte marker.
 * LastBlock finds a block at a carrier's end from its trailer. ReadStrongBlock checks that block's
 * header and trailer, derives the key, pulls every chunk and splits the plaintext into kind,
 * optional name and content. WriteStrongBlock produces the same layout from a payload. Both sides
 * share the constants below and two rules: only the first chunk authenticates the header, and only
 * the last carries the final tag.
 */
#include "strong_format_codec.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace tavrisk::format_test {

namespace {

// The numbers of the README's table, spelled out here on purpose.
constexpr std::size_t kHeader = 51;        // offsets 0 to 50
// V is a little-endian word holding the block's total length less 8, so the block is the last V +
// 8 bytes of whatever ends with it.
constexpr std::size_t kTrailer = 12;       // V and "vemra100"
constexpr std::size_t kPiece = 1048576;    // plaintext per chunk
constexpr std::size_t kChunk = 1048593;    // ciphertext per full chunk: piece + 17
constexpr std::size_t kAdded = 17;         // what each push adds
// Libsodium's secretstream message and final tags; a valid stream has the final tag on its last
// chunk and the message tag on every earlier one.
constexpr std::uint8_t kTagMessage = 0;
constexpr std::uint8_t kTagFinal = 3;

// Little-endian read of four bytes at p; PutWord below writes the same order, so 0x00010203 is
// stored as 03 02 01 00.
std::uint32_t Word(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void PutWord(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Argon2id into a 32-byte key from a 16-byte salt; memoryKiB is widened to size_t before
// multiplying by 1024, so a value of 4194304 KiB or more does not wrap in 32 bits. False when
// crypto_pwhash returns nonzero.
bool DeriveKey(std::string_view password, const std::uint8_t* salt, std::uint32_t passes, std::uint32_t memoryKiB,
               std::uint8_t (&key)[32])
{
    return crypto_pwhash(key, sizeof key, password.data(), password.size(), salt, passes,
                         std::size_t{memoryKiB} * 1024, crypto_pwhash_ALG_ARGON2ID13)
           == 0;
}

} // namespace

std::span<const std::uint8_t> LastBlock(std::span<const std::uint8_t> carrier)
{
    // Needs the 12 trailer bytes with the marker in the last 8; otherwise an empty span is
    // returned, which ReadStrongBlock then rejects by its length check.
    if (carrier.size() < kTrailer || std::memcmp(carrier.data() + carrier.size() - 8, "vemra100", 8) != 0)
        return {};
    const std::uint32_t v = Word(carrier.data() + carrier.size() - kTrailer);
    // V is capped and added in 64 bits so a huge length word cannot wrap, and V + 8 must fit in
    // the carrier. Example: a 100-byte block stores V = 92, and last(100) returns it.
    if (v > 0x7FFFFFFF || v + 8ull > carrier.size())
        return {};
    return carrier.last(v + 8ull);
}

std::optional<StrongPayload> ReadStrongBlock(std::span<const std::uint8_t> block, std::string_view password)
{
    if (sodium_init() < 0)
        return std::nullopt;
    const std::size_t length = block.size();
    // 81 bytes is the least a block can be: header, trailer and one chunk holding a single
    // plaintext byte, the kind.
    if (length < kHeader + kTrailer + kAdded + 1 || block[0] != 0x53 || block[1] != 0x00 || block[2] != 1)
        return std::nullopt;
    // The trailer's word must equal this span's own length less 8, so a span with extra bytes in
    // front fails here rather than in decryption.
    if (Word(&block[length - 12]) != length - 8 || std::memcmp(&block[length - 8], "vemra100", 8) != 0)
        return std::nullopt;
    // Header layout: bytes 3-6 passes, 7-10 memory in KiB, 11-26 the salt, 27-50 the 24-byte
    // secretstream header.
    const std::uint32_t passes = Word(&block[3]);
    const std::uint32_t memoryKiB = Word(&block[7]);
    // Costs outside 1 to 10 passes and 8 KiB to 256 MiB are rejected before any key derivation,
    // which bounds the memory a block can make Argon2id use.
    if (passes < 1 || passes > 10 || memoryKiB < 8 || memoryKiB > 256 * 1024)
        return std::nullopt;
    std::uint8_t key[32];
    if (!DeriveKey(password, &block[11], passes, memoryKiB, key))
        return std::nullopt;

    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, &block[27], key) != 0)
        return std::nullopt;
    // Example: 1048577 plaintext bytes give a cipherLength of 1048593 + 18 = 1048611, so chunks =
    // 2 and the second, of size 18, holds one byte.
    const std::size_t cipherLength = length - kHeader - kTrailer;
    const std::size_t chunks = (cipherLength + kChunk - 1) / kChunk;
    Bytes plain;
    std::size_t at = kHeader;
    for (std::size_t i = 0; i < chunks; ++i) {
        // Every chunk but the last is full-size; the last takes the remainder, which equals kChunk
        // when cipherLength is an exact multiple.
        const std::size_t size = i + 1 < chunks ? kChunk : cipherLength - (chunks - 1) * kChunk;
        if (size < kAdded + 1)
            return std::nullopt;
        Bytes piece(size - kAdded);
        unsigned long long got = 0;
        unsigned char tag = 0xFF;
        // The first chunk is pulled with the 51 header bytes as additional data, matching the
        // writer, so a changed header fails this pull; later chunks have none. A wrong password
        // also fails here, as the derived key differs.
        if (crypto_secretstream_xchacha20poly1305_pull(&state, piece.data(), &got, &tag, &block[at], size,
                                                       i == 0 ? block.data() : nullptr, i == 0 ? kHeader : 0)
            != 0)
            return std::nullopt;
        // Requiring the message tag before the end and the final tag at the end rejects a stream
        // cut after a whole chunk.
        if (tag != (i + 1 < chunks ? kTagMessage : kTagFinal))
            return std::nullopt;
        plain.insert(plain.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
        at += size;
    }
    sodium_memzero(key, sizeof key);

    StrongPayload payload;
    if (plain.empty() || (plain[0] != 0x31 && plain[0] != 0x32))
        return std::nullopt;
    payload.kind = plain[0];
    std::size_t contentStart = 1;
    if (payload.kind == 0x32) {
        // The name length at plain[1] must keep the name inside both the plaintext and the first
        // piece. Example: a name length of 10 needs at least 12 plaintext bytes; empty content
        // after the name is accepted.
        if (plain.size() < 2 || 2u + plain[1] > std::min(plain.size(), kPiece))
            return std::nullopt;
        payload.name.assign(plain.begin() + 2, plain.begin() + 2 + plain[1]);
        contentStart = 2u + plain[1];
    }
    payload.content.assign(plain.begin() + static_cast<std::ptrdiff_t>(contentStart), plain.end());
    return payload;
}

Bytes WriteStrongBlock(const StrongPayload& payload, std::string_view password, std::uint32_t passes,
                       std::uint32_t memoryKiB, const std::uint8_t (&salt)[16])
{
    if (sodium_init() < 0)
        return {};
    // Plaintext is the kind, then for a file a one-byte name length and the name, then the
    // content; it is never empty, so at least one chunk is pushed.
    Bytes plain{payload.kind};
    if (payload.kind == 0x32) {
        plain.push_back(static_cast<std::uint8_t>(payload.name.size()));
        plain.insert(plain.end(), payload.name.begin(), payload.name.end());
    }
    plain.insert(plain.end(), payload.content.begin(), payload.content.end());

    std::uint8_t key[32];
    if (!DeriveKey(password, salt, passes, memoryKiB, key))
        return {};
    // The header starts as 51 zero bytes filled in place; init_push writes the secretstream header
    // into bytes 27-50.
    Bytes block(kHeader);
    block[0] = 0x53;
    block[1] = 0x00;
    block[2] = 1;
    PutWord(&block[3], passes);
    PutWord(&block[7], memoryKiB);
    std::copy(std::begin(salt), std::end(salt), block.begin() + 11);
    crypto_secretstream_xchacha20poly1305_state state;
    // init_push generates a random stream header, so two calls with the same payload, password and
    // salt give different blocks.
    crypto_secretstream_xchacha20poly1305_init_push(&state, &block[27], key);
    // A copy of the header serves as additional data because inserting ciphertext into block may
    // reallocate it, leaving pointers into block dangling.
    const Bytes header(block.begin(), block.end());
    for (std::size_t done = 0; done < plain.size();) {
        const std::size_t count = std::min(kPiece, plain.size() - done);
        // Example: 2 * 1048576 + 92 plaintext bytes are pushed as pieces of 1048576, 1048576 and
        // 92, tagged message, message, final.
        const bool last = done + count == plain.size();
        Bytes cipher(count + kAdded);
        crypto_secretstream_xchacha20poly1305_push(&state, cipher.data(), nullptr, &plain[done], count,
                                                   done == 0 ? header.data() : nullptr, done == 0 ? kHeader : 0,
                                                   last ? kTagFinal : kTagMessage);
        block.insert(block.end(), cipher.begin(), cipher.end());
        done += count;
    }
    sodium_memzero(key, sizeof key);
    // length already counts the trailer still to be appended; storing length - 8 lets LastBlock's
    // last(V + 8) cover the whole block.
    const std::size_t length = block.size() + kTrailer;
    block.resize(block.size() + 4);
    PutWord(&block[block.size() - 4], static_cast<std::uint32_t>(length - 8));
    block.insert(block.end(), {'v', 'e', 'm', 'r', 'a', '1', '0', '0'});
    return block;
}

} // namespace tavrisk::format_test
