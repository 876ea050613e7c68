// The strong block's layout, key derivation and chunk encryption.

#include "core/strong_block.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tavrisk::core {

// These tie the block format's sizes to libsodium's secretstream and argon2id constants, so the
// stored layout and the library cannot disagree.
static_assert(kStrongKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES);
static_assert(kStrongStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(kStrongChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);
static_assert(kStrongSaltSize == crypto_pwhash_argon2id_SALTBYTES);
// The lowest cost the parser accepts is never below argon2id's own minima, so crypto_pwhash does
// not refuse a parsed header for being too cheap.
static_assert(kStrongMinPasses >= crypto_pwhash_argon2id_OPSLIMIT_MIN);
static_assert(kStrongMinMemoryKiB * 1024 >= crypto_pwhash_argon2id_MEMLIMIT_MIN);

namespace {

// On disk each full chunk is its plaintext plus the authentication overhead.
constexpr std::uint64_t kChunkCipherSize = kStrongChunkSize + kStrongChunkOverhead;
// The bytes of every strong block that are not chunks: the header before them and the trailer
// after them.
constexpr std::uint64_t kFixedLength = kStrongHeaderSize + kTrailerSize;
constexpr std::uint64_t kMaxBlockLength = static_cast<std::uint64_t>(kMaxLengthWord) + 8;

// These are atomics so a test may set the cost on one thread while a write reads it on another.
std::atomic<bool> g_costOverridden = false;
std::atomic<std::uint32_t> g_testPasses = 0;
std::atomic<std::uint32_t> g_testMemoryKiB = 0;

// Stores the value as four little-endian bytes; GetWord reads them back in the same order.
void PutWord(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetWord(const std::uint8_t* in)
{
    return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16
           | std::uint32_t{in[3]} << 24;
}

} // namespace

bool IsValidStrongPassword(std::string_view password)
{
    return password.size() >= kMinStrongPasswordLength && password.size() <= kMaxStrongPasswordLength;
}

// A strong block is marked by its type byte together with a stored password length of zero.
bool IsStrongBlockHead(std::uint8_t typeByte, std::uint8_t passwordLength)
{
    return typeByte == kStrongBlockType && passwordLength == 0;
}

// A function-local static is initialised once, even with concurrent callers.
bool StrongCryptoReady()
{
    // sodium_init is itself idempotent and thread-safe; once is enough to ask.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

StrongCost StrongWriteCost()
{
    if (g_costOverridden)
        return {g_testPasses, g_testMemoryKiB};
    // Normal writes use libsodium's interactive argon2id limits, with the memory limit converted
    // from bytes to KiB.
    return {static_cast<std::uint32_t>(crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE),
            static_cast<std::uint32_t>(crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE / 1024)};
}

// Layout: type, a zero byte, version, passes at 3..6, memory KiB at 7..10, salt from 11, stream
// header from 27. The salt is exactly the 16 bytes between 11 and 27.
std::array<std::uint8_t, kStrongHeaderSize> SerializeStrongHeader(const StrongHeader& header)
{
    std::array<std::uint8_t, kStrongHeaderSize> bytes{};
    bytes[0] = kStrongBlockType;
    bytes[1] = 0;
    bytes[2] = header.version;
    PutWord(&bytes[3], header.cost.passes);
    PutWord(&bytes[7], header.cost.memoryKiB);
    std::copy(header.salt.begin(), header.salt.end(), bytes.begin() + 11);
    std::copy(header.streamHeader.begin(), header.streamHeader.end(), bytes.begin() + 27);
    return bytes;
}

std::optional<StrongHeader> ParseStrongHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kStrongHeaderSize || !IsStrongBlockHead(bytes[0], bytes[1]) || bytes[2] != kStrongVersion)
        return std::nullopt;
    StrongHeader header;
    header.version = bytes[2];
    header.cost = {GetWord(&bytes[3]), GetWord(&bytes[7])};
    // Rejecting costs outside the accepted range means a header cannot make DeriveStrongKey run
    // with a cost outside it.
    if (header.cost.passes < kStrongMinPasses || header.cost.passes > kStrongMaxPasses
        || header.cost.memoryKiB < kStrongMinMemoryKiB || header.cost.memoryKiB > kStrongMaxMemoryKiB)
        return std::nullopt;
    std::copy_n(bytes.begin() + 11, kStrongSaltSize, header.salt.begin());
    std::copy_n(bytes.begin() + 27, kStrongStreamHeaderSize, header.streamHeader.begin());
    return header;
}

StrongKey::~StrongKey()
{
    sodium_memzero(bytes.data(), bytes.size());
}

bool DeriveStrongKey(std::string_view password, const StrongHeader& header, StrongKey* key)
{
    if (!StrongCryptoReady())
        return false;
    // Fails when libsodium cannot start or crypto_pwhash fails, for example when it cannot
    // allocate the memory it needs. The cost's KiB is converted back to bytes here.
    return crypto_pwhash(key->bytes.data(), key->bytes.size(), password.data(), password.size(),
                         header.salt.data(), header.cost.passes, std::size_t{header.cost.memoryKiB} * 1024,
                         crypto_pwhash_ALG_ARGON2ID13)
           == 0;
}

StrongHeader NewStrongHeader()
{
    StrongHeader header;
    header.cost = StrongWriteCost();
    // Only the salt is filled here; the stream header is written when a StrongChunkWriter is built
    // from this header.
    if (StrongCryptoReady())
        randombytes_buf(header.salt.data(), header.salt.size());
    return header;
}

// The inverse of StrongBlockLength. Example with chunk cipher size C: cipher = 2C + 20 gives 3
// chunks, the last 20 bytes long, holding 3 plaintext bytes after the 17-byte tag. The lower bound
// asks for at least one chunk with one plaintext byte.
std::optional<StrongLayout> StrongLayoutOf(std::uint64_t blockLength)
{
    if (blockLength > kMaxBlockLength || blockLength < kFixedLength + kStrongChunkOverhead + 1)
        return std::nullopt;
    const std::uint64_t cipher = blockLength - kFixedLength;
    StrongLayout layout;
    layout.chunkCount = (cipher + kChunkCipherSize - 1) / kChunkCipherSize;
    layout.lastCipherLength = cipher - (layout.chunkCount - 1) * kChunkCipherSize;
    // StrongBlockLength never produces a last chunk without plaintext, so such a length cannot
    // come from a written block.
    if (layout.lastCipherLength < kStrongChunkOverhead + 1)
        return std::nullopt; // no room for a byte of plaintext in the last chunk
    layout.plainLength = cipher - layout.chunkCount * kStrongChunkOverhead;
    return layout;
}

std::optional<std::uint64_t> StrongBlockLength(std::uint64_t plainLength)
{
    // Zero is refused because every block needs one chunk with at least a byte. The early upper
    // check also keeps the sum below from overflowing.
    if (plainLength == 0 || plainLength > kMaxBlockLength)
        return std::nullopt;
    const std::uint64_t chunks = (plainLength + kStrongChunkSize - 1) / kStrongChunkSize;
    // Example: plainLength = 2 * kStrongChunkSize + 3 gives 3 chunks, so length = kFixedLength +
    // plainLength + 3 * overhead.
    const std::uint64_t length = kFixedLength + plainLength + chunks * kStrongChunkOverhead;
    if (length > kMaxBlockLength)
        return std::nullopt;
    return length;
}

std::uint64_t StrongChunkCipherLength(const StrongLayout& layout, std::uint64_t index)
{
    return index + 1 < layout.chunkCount ? kChunkCipherSize : layout.lastCipherLength;
}

// A text head is the single type byte. A file head is the type, one byte of name length, then the
// name, so the name is expected to be at most 255 bytes.
std::vector<std::uint8_t> BuildStrongPayloadHead(BlockKind kind, std::string_view name)
{
    // Sized once and filled in place: growing it piecemeal trips a false
    // array-bounds warning in GCC 12's optimiser.
    if (kind == BlockKind::Text)
        return {kTextBlockType};
    std::vector<std::uint8_t> head(2 + name.size());
    head[0] = kFileBlockType;
    head[1] = static_cast<std::uint8_t>(name.size());
    std::memcpy(head.data() + 2, name.data(), name.size());
    return head;
}

std::optional<StrongPayloadHead> ParseStrongPayloadHead(std::span<const std::uint8_t> firstChunk)
{
    if (firstChunk.empty())
        return std::nullopt;
    StrongPayloadHead head;
    if (firstChunk[0] == kTextBlockType) {
        head.kind = BlockKind::Text;
        head.contentStart = 1;
        return head;
    }
    // Any other type byte, or a file head without its length byte, is refused.
    if (firstChunk[0] != kFileBlockType || firstChunk.size() < 2)
        return std::nullopt;
    const std::size_t m = firstChunk[1];
    // The whole name must lie inside the first chunk.
    if (2 + m > firstChunk.size())
        return std::nullopt;
    head.kind = BlockKind::File;
    head.fileName.assign(firstChunk.begin() + 2, firstChunk.begin() + 2 + static_cast<std::ptrdiff_t>(m));
    head.contentStart = 2 + m;
    return head;
}

// Holds libsodium's stream state behind a pointer and wipes it when destroyed.
struct StrongChunkWriter::State {
    crypto_secretstream_xchacha20poly1305_state stream;
    ~State() { sodium_memzero(&stream, sizeof stream); }
};

StrongChunkWriter::StrongChunkWriter(const StrongKey& key, StrongHeader& header)
    : m_state(std::make_unique<State>())
{
    (void)StrongCryptoReady();
    // init_push writes a fresh stream header into header. That is why header is not const and is
    // serialised only after this call.
    crypto_secretstream_xchacha20poly1305_init_push(&m_state->stream, header.streamHeader.data(), key.bytes.data());
    m_header = SerializeStrongHeader(header);
}

StrongChunkWriter::~StrongChunkWriter() = default;

void StrongChunkWriter::Push(std::span<const std::uint8_t> plain, std::span<std::uint8_t> cipher, bool final)
{
    // Only the last chunk carries TAG_FINAL. The reader demands exactly that tag for that
    // position, so a chunk sequence ending early fails.
    const unsigned char tag = final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                    : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
    // The header rides along as additional data of the first chunk.
    const std::uint8_t* ad = m_first ? m_header.data() : nullptr;
    const std::size_t adLength = m_first ? m_header.size() : 0;
    crypto_secretstream_xchacha20poly1305_push(&m_state->stream, cipher.data(), nullptr, plain.data(), plain.size(),
                                               ad, adLength, tag);
    m_first = false;
}

struct StrongChunkReader::State {
    crypto_secretstream_xchacha20poly1305_state stream;
    ~State() { sodium_memzero(&stream, sizeof stream); }
};

StrongChunkReader::StrongChunkReader(const StrongKey& key, std::span<const std::uint8_t> headerBytes,
                                     const StrongLayout& layout)
    : m_state(std::make_unique<State>()), m_layout(layout)
{
    if (headerBytes.size() < kStrongHeaderSize || !StrongCryptoReady()) {
        m_broken = true;
        return;
    }
    std::copy_n(headerBytes.begin(), kStrongHeaderSize, m_header.begin());
    // The stream header begins at byte 27 of the serialised header; a failed init marks the reader
    // broken.
    if (crypto_secretstream_xchacha20poly1305_init_pull(&m_state->stream, m_header.data() + 27, key.bytes.data())
        != 0)
        m_broken = true;
}

StrongChunkReader::~StrongChunkReader() = default;

bool StrongChunkReader::Next(std::span<const std::uint8_t> cipher, std::span<std::uint8_t> plain)
{
    // Each chunk must have the exact length its layout position dictates, and plain must hold at
    // least that length minus the overhead.
    if (m_broken || Done() || cipher.size() != NextCipherLength()
        || plain.size() < cipher.size() - kStrongChunkOverhead)
        return false;
    const bool first = m_next == 0;
    const bool last = m_next + 1 == m_layout.chunkCount;
    unsigned char tag = 0;
    unsigned long long plainLength = 0;
    const int status = crypto_secretstream_xchacha20poly1305_pull(
        &m_state->stream, plain.data(), &plainLength, &tag, cipher.data(), cipher.size(),
        first ? m_header.data() : nullptr, first ? m_header.size() : 0);
    // A tag that does not match the chunk's position fails the same way as damaged data.
    const unsigned char expected = last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                        : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
    if (status != 0 || tag != expected) {
        // A chunk that failed leaves the stream where no later chunk can be trusted.
        m_broken = true;
        // Wiped so that partial output from a failed chunk is not left for the caller.
        sodium_memzero(plain.data(), plain.size());
        return false;
    }
    ++m_next;
    return true;
}

// header is taken by value because the writer fills in its stream header. An empty vector means
// the plaintext was too large for a block; the head is never empty, so length zero cannot occur.
std::vector<std::uint8_t> BuildStrongBlock(const StrongKey& key, StrongHeader header, BlockKind kind,
                                           std::string_view name, std::span<const std::uint8_t> content)
{
    std::vector<std::uint8_t> plain = BuildStrongPayloadHead(kind, name);
    plain.insert(plain.end(), content.begin(), content.end());
    const auto length = StrongBlockLength(plain.size());
    if (!length)
        return {};
    StrongChunkWriter writer(key, header);
    // Serialised after the writer is built, so the bytes include the stream header that init_push
    // just wrote.
    const auto headerBytes = SerializeStrongHeader(header);
    std::vector<std::uint8_t> block(headerBytes.begin(), headerBytes.end());
    // The block is sized up to the trailer, and the chunks are encrypted in place at increasing
    // offsets.
    block.resize(static_cast<std::size_t>(*length - kTrailerSize));
    std::size_t at = kStrongHeaderSize;
    for (std::size_t done = 0; done < plain.size();) {
        const std::size_t count = std::min(kStrongChunkSize, plain.size() - done);
        writer.Push(std::span(plain).subspan(done, count), std::span(block).subspan(at, count + kStrongChunkOverhead),
                    done + count == plain.size());
        done += count;
        at += count + kStrongChunkOverhead;
    }
    // The assembled plaintext copy is wiped before it is freed.
    sodium_memzero(plain.data(), plain.size());
    const auto trailer = BuildTrailer(*length);
    block.insert(block.end(), trailer.begin(), trailer.end());
    return block;
}

// Derives the chunk layout from the block's size and validates the header. It then decrypts chunk
// by chunk, taking the kind and name from the first chunk's payload head. Any failure returns
// nullopt and no result.
std::optional<UnpackedStrongBlock> UnpackStrongBlock(std::span<const std::uint8_t> block, const StrongKey& key)
{
    const auto layout = StrongLayoutOf(block.size());
    if (!layout || !ParseStrongHeader(block))
        return std::nullopt;
    StrongChunkReader reader(key, block.first(kStrongHeaderSize), *layout);
    UnpackedStrongBlock result;
    std::vector<std::uint8_t> plain(kStrongChunkSize);
    std::uint64_t at = kStrongHeaderSize;
    while (!reader.Done()) {
        const auto cipherLength = static_cast<std::size_t>(reader.NextCipherLength());
        const bool first = reader.NextIndex() == 0;
        if (!reader.Next(block.subspan(static_cast<std::size_t>(at), cipherLength), plain))
            return std::nullopt;
        auto chunk = std::span(plain).first(cipherLength - kStrongChunkOverhead);
        if (first) {
            const auto head = ParseStrongPayloadHead(chunk);
            if (!head)
                return std::nullopt;
            result.kind = head->kind;
            result.fileName = head->fileName;
            // The head bytes are skipped, so content holds only the hidden data.
            chunk = chunk.subspan(head->contentStart);
        }
        result.content.insert(result.content.end(), chunk.begin(), chunk.end());
        at += cipherLength;
    }
    sodium_memzero(plain.data(), plain.size());
    return result;
}

namespace testing {

// nullopt brings back the interactive cost. The values are stored before the flag, so a writer
// that sees the flag set also sees them.
void SetStrongWriteCost(std::optional<StrongCost> cost)
{
    if (cost) {
        g_testPasses = cost->passes;
        g_testMemoryKiB = cost->memoryKiB;
    }
    g_costOverridden = cost.has_value();
}

} // namespace testing

} // namespace tavrisk::core
