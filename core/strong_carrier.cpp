// The strong block on carrier files: streaming writer and verifying readers.
// Memory stays at two chunk buffers (plus the key derivation's, freed before
// the first chunk) whatever the payload size.

#include "core/strong_carrier.h"

#include "core/carrier_test_hooks.h"
#include "core/secure_wipe.h"
#include "core/strong_pipeline.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tavrisk::core {

namespace detail {

namespace {

// Room for the largest chunk on disk: a full C-byte plaintext chunk plus its 17 bytes of tag byte
// and MAC.
constexpr std::size_t kChunkCipherSize = kStrongChunkSize + kStrongChunkOverhead;

// A view over the string's own bytes, with no copy, so the span is only valid while the viewed
// text lives.
auto AsBytes(std::string_view text)
{
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Checks run before any derivation; a libsodium that cannot start is reported as OutOfMemory, the
// same status a failed derivation gives.
Error CheckStrongPassword(std::string_view password)
{
    if (!IsValidStrongPassword(password))
        return Failure(Status::InvalidArgument);
    if (!StrongCryptoReady())
        return Failure(Status::OutOfMemory);
    return Success();
}

// Each new block gets a fresh random salt from NewStrongHeader, so the same password yields a
// different key for every block; the key is derived once here and kept in the prepared block for
// the writer.
Error DeriveInto(PreparedBlock& block, std::string_view password)
{
    block.cipher = BlockCipher::Strong;
    block.strongHeader = NewStrongHeader();
    if (!DeriveStrongKey(password, block.strongHeader, &block.strongKey))
        return Failure(Status::OutOfMemory);
    return Success();
}

// Fills plain with the plaintext stream from plainOffset on: the payload head,
// then the text or the file's content.
class PlainSource {
public:
    // The payload head (kind byte, and for a file the name-length byte and name) is built once and
    // served ahead of the content.
    PlainSource(const PreparedBlock& block) : m_block(block), m_head(BuildStrongPayloadHead(block.kind, block.name)) {}

    Error Fill(std::span<std::uint8_t> plain, std::uint64_t plainOffset)
    {
        // Only the first chunk can overlap the head; later offsets skip straight to the content,
        // with contentOffset counted from the end of the head.
        if (plainOffset < m_head.size()) {
            const std::size_t count = std::min(plain.size(), m_head.size() - static_cast<std::size_t>(plainOffset));
            std::copy_n(m_head.begin() + static_cast<std::ptrdiff_t>(plainOffset), count, plain.begin());
            plain = plain.subspan(count);
            plainOffset += count;
        }
        const std::uint64_t contentOffset = plainOffset - m_head.size();
        if (m_block.kind == BlockKind::Text) {
            const auto text = AsBytes(m_block.text);
            // Text is copied from memory; the caller sizes plain so it never runs past the end of
            // the text.
            std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(contentOffset), plain.size(), plain.begin());
            return Success();
        }
        // ReadAt may return fewer bytes than asked, so it loops until the span is full; a read of
        // zero bytes means the file shrank after it was opened.
        for (std::size_t done = 0; done < plain.size();) {
            if (auto hook = testing::TestHooks().beforeSourceRead) {
                if (const int error = hook(m_block.sourcePath, contentOffset + done); error != 0)
                    return Failure(Status::ReadFailed, m_block.sourcePath, error);
            }
            std::size_t got = 0;
            if (const int error = ReadAt(m_block.source.fd.get(), plain.subspan(done), contentOffset + done, &got);
                error != 0)
                return Failure(Status::ReadFailed, m_block.sourcePath, error);
            if (got == 0)
                return Failure(Status::SourceChanged, m_block.sourcePath);
            done += got;
        }
        return Success();
    }

    // The file to hide must end where it ended when it was opened.
    Error CheckSourceEnd() const
    {
        if (m_block.kind != BlockKind::File)
            return Success();
        const int fd = m_block.source.fd.get();
        const auto expected = static_cast<std::uint64_t>(m_block.source.info.st_size);
        std::uint8_t probe = 0;
        std::size_t got = 0;
        // A successful one-byte read at the size recorded when the file was opened means the file
        // has grown; together with a fresh size this catches growth and shrinkage after the last
        // chunk was read.
        if (const int error = ReadAt(fd, std::span(&probe, 1), expected, &got); error != 0)
            return Failure(Status::ReadFailed, m_block.sourcePath, error);
        int statError = 0;
        const auto size = FileSize(fd, &statError);
        if (!size)
            return Failure(Status::ReadFailed, m_block.sourcePath, statError);
        if (got != 0 || *size != expected)
            return Failure(Status::SourceChanged, m_block.sourcePath);
        return Success();
    }

private:
    const PreparedBlock& m_block;
    std::vector<std::uint8_t> m_head;
};

// What the first-chunk check yields: the raw header (needed again as additional data), the chunk
// layout, and the parsed payload head.
struct FirstChunk {
    std::array<std::uint8_t, kStrongHeaderSize> header{};
    StrongLayout layout;
    StrongPayloadHead head;
};

// Reads the header and checks the first chunk under key. NoHiddenData for a
// malformed block, WrongPassword when the chunk does not authenticate,
// DataDamaged for an authentic chunk that holds no valid payload head.
Result<FirstChunk> OpenFirstChunk(int fd, const std::string& path, const BlockLocation& where, const StrongKey& key)
{
    FirstChunk first;
    // The layout check comes first, so a length that cannot be a strong block is rejected before
    // anything is read.
    const auto layout = StrongLayoutOf(where.length);
    if (!layout)
        return Failure(Status::NoHiddenData, path);
    first.layout = *layout;
    if (const int error = ReadExactAt(fd, first.header, where.start); error != 0)
        return Failure(Status::ReadFailed, path, error);
    if (!ParseStrongHeader(first.header))
        return Failure(Status::NoHiddenData, path);
    StrongChunkReader reader(key, first.header, first.layout);
    // For a one-chunk block this is the last chunk's length, for example 117 bytes for a 100-byte
    // stream; otherwise it is C + 17.
    const auto cipherLength = static_cast<std::size_t>(reader.NextCipherLength());
    std::vector<std::uint8_t> cipher(cipherLength);
    std::vector<std::uint8_t> plain(cipherLength - kStrongChunkOverhead);
    WipeOnExit wipePlain(plain);
    if (const int error = ReadExactAt(fd, cipher, where.start + kStrongHeaderSize); error != 0)
        return Failure(Status::ReadFailed, path, error);
    // The key was derived from the password, so a first chunk that fails authentication is
    // reported as a wrong password rather than damage.
    if (!reader.Next(cipher, plain))
        return Failure(Status::WrongPassword, path);
    auto head = ParseStrongPayloadHead(plain);
    if (!head)
        return Failure(Status::DataDamaged, path);
    first.head = std::move(*head);
    return first;
}

// Decrypts every chunk of block in order and hands sink the content bytes of
// each (a span into a wiped buffer). DataDamaged for any chunk that fails.
template <class Sink>
Error StreamContent(int fd, const std::string& path, const UnlockedBlock& block, Sink&& sink)
{
    const BlockLocation& where = block.location;
    // A length that no longer fits the layout means the carrier changed after the block was
    // unlocked.
    const auto layout = StrongLayoutOf(where.length);
    std::array<std::uint8_t, kStrongHeaderSize> header{};
    if (!layout)
        return Failure(Status::CarrierChanged, path);
    if (const int error = ReadExactAt(fd, header, where.start); error != 0)
        return Failure(Status::ReadFailed, path, error);
    StrongChunkReader reader(block.strongKey, header, *layout);
    // Both buffers are sized to the largest chunk: C + 17 bytes, or the whole chunk area when it
    // is smaller, as in a one-chunk block.
    std::vector<std::uint8_t> cipher(static_cast<std::size_t>(std::min<std::uint64_t>(
        kChunkCipherSize, where.length - kStrongHeaderSize - kTrailerSize)));
    std::vector<std::uint8_t> plain(cipher.size() - kStrongChunkOverhead);
    WipeOnExit wipePlain(plain);
    std::uint64_t offset = where.start + kStrongHeaderSize;
    // Chunks are read back to back from just after the header; each chunk's length comes from the
    // layout, so only the last chunk can be shorter.
    while (!reader.Done()) {
        const bool first = reader.NextIndex() == 0;
        const auto cipherSpan = std::span(cipher).first(static_cast<std::size_t>(reader.NextCipherLength()));
        if (const int error = ReadExactAt(fd, cipherSpan, offset); error != 0)
            return Failure(Status::ReadFailed, path, error);
        if (!reader.Next(cipherSpan, plain))
            return Failure(Status::DataDamaged, path);
        auto content = std::span(plain).first(cipherSpan.size() - kStrongChunkOverhead);
        if (first) {
            // The first chunk must repeat the kind and name seen at unlock time; a mismatch means
            // the block was replaced with one under the same key.
            const auto head = ParseStrongPayloadHead(content);
            if (!head || head->kind != block.kind || head->fileName != block.fileName)
                return Failure(Status::CarrierChanged, path);
            content = content.subspan(head->contentStart);
        }
        // The sink sees a span into the reused plaintext buffer, which the next chunk overwrites
        // and which is wiped on exit, so a sink that keeps bytes must copy them.
        if (auto error = sink(content); !error)
            return error;
        offset += cipherSpan.size();
    }
    return Success();
}

} // namespace

Result<PreparedBlock> PrepareStrongTextBlock(std::string_view password, std::string_view text)
{
    if (auto error = CheckStrongPassword(password); !error)
        return error;
    // Text is read back only up to its first zero byte, so a text holding one could not come back
    // whole.
    if (text.find('\0') != std::string_view::npos)
        return Failure(Status::InvalidArgument);
    // One byte for the kind before the text; "hello" gives a 6-byte stream.
    const auto length = StrongBlockLength(1 + std::uint64_t{text.size()});
    if (!length)
        return Failure(Status::PayloadTooLarge);
    PreparedBlock block;
    block.kind = BlockKind::Text;
    block.text = text;
    block.length = *length;
    if (auto error = DeriveInto(block, password); !error)
        return error;
    return block;
}

Result<PreparedBlock> PrepareStrongFileBlock(std::string_view password, const FileToHide& file)
{
    if (auto error = CheckStrongPassword(password); !error)
        return error;
    PreparedBlock block;
    if (auto error = OpenFileToHide(block, file); !error)
        return error;
    // Kind byte, name-length byte, the name, then the file's size as it was when opened.
    const auto length = StrongBlockLength(2 + block.name.size() + static_cast<std::uint64_t>(block.source.info.st_size));
    if (!length)
        return Failure(Status::PayloadTooLarge, file.path);
    block.length = *length;
    if (auto error = DeriveInto(block, password); !error)
        return error;
    return block;
}

Error WriteStrongBlockAt(int carrierFd, std::uint64_t offset, const PreparedBlock& block,
                         const std::string& carrierPath)
{
    const auto layout = StrongLayoutOf(block.length);
    if (!layout)
        return Failure(Status::InvalidArgument, carrierPath);
    StrongHeader header = block.strongHeader;
    // The writer's constructor fills header.streamHeader, so the header is serialized only after
    // the writer exists.
    StrongChunkWriter writer(block.strongKey, header);
    const auto headerBytes = SerializeStrongHeader(header);
    auto writeFailed = [&](int error) { return Failure(Status::WriteFailed, carrierPath, error); };
    if (const int error = WriteAllAt(carrierFd, headerBytes, offset); error != 0)
        return writeFailed(error);

    // Reading the payload, encrypting it and writing the chunks run side by
    // side: one thread reads ahead, this one encrypts, another writes.
    const std::uint64_t plainLength = layout->plainLength;
    // Buffers are only as large as the stream needs; a 6-byte stream uses 6-byte and 23-byte
    // buffers instead of two of a mebibyte.
    const auto bufferSize = static_cast<std::size_t>(std::min<std::uint64_t>(plainLength, kStrongChunkSize));
    const auto plainOfChunk = [&](std::uint64_t index) {
        // Every chunk but the last holds C bytes: a 2.5 MiB stream gives chunks of 1, 1 and 0.5
        // MiB.
        return static_cast<std::size_t>(std::min<std::uint64_t>(kStrongChunkSize, plainLength - index * kStrongChunkSize));
    };
    PlainSource source(block);
    Error sourceError;
    BufferRing reader(BufferRing::Direction::Source, bufferSize, layout->chunkCount,
                      [&](std::span<std::uint8_t> buffer, std::uint64_t index) {
                          // The fill error is kept aside, since the ring only carries an errno;
                          // EIO just signals failure.
                          sourceError = source.Fill(buffer.first(plainOfChunk(index)), index * kStrongChunkSize);
                          return sourceError.ok() ? 0 : EIO;
                      });
    const std::uint64_t chunksAt = offset + kStrongHeaderSize;
    BufferRing chunks(BufferRing::Direction::Sink, bufferSize + kStrongChunkOverhead, layout->chunkCount,
                      [&](std::span<std::uint8_t> buffer, std::uint64_t index) {
                          // Chunk offsets can be computed from the index because all chunks before
                          // the last are full-sized.
                          const std::uint64_t at = chunksAt + index * (kStrongChunkSize + kStrongChunkOverhead);
                          const int error = WriteAllAt(carrierFd, buffer, at);
                          if (error == 0)
                              StartWriteback(carrierFd, at, buffer.size());
                          return error;
                      });
    for (std::uint64_t index = 0; index < layout->chunkCount; ++index) {
        const auto plain = reader.Take();
        // An empty buffer is handled as the source having failed, and the error the fill callback
        // recorded is returned.
        if (plain.empty())
            return sourceError;
        const std::size_t count = plainOfChunk(index);
        const auto cipher = chunks.Free().first(count + kStrongChunkOverhead);
        // Only the last index gets the final tag, as the reader requires.
        writer.Push(plain.first(count), cipher, index + 1 == layout->chunkCount);
        chunks.Give(cipher.size());
        // Write failures are checked every chunk, so encryption stops early instead of finishing a
        // block that cannot be stored.
        if (const int error = chunks.Error(); error != 0)
            return writeFailed(error);
    }
    if (const int error = chunks.Finish(); error != 0)
        return writeFailed(error);
    // The trailer goes last, after the source end check, so the block carries its trailer, which
    // locating relies on, only once every chunk is written and the source still ends where it did.
    const std::uint64_t at = offset + block.length - kTrailerSize;
    if (auto error = source.CheckSourceEnd(); !error)
        return error;
    if (const int error = WriteAllAt(carrierFd, BuildTrailer(block.length), at); error != 0)
        return writeFailed(error);
    return Success();
}

Result<UnlockedBlock> UnlockStrongBlock(int fd, std::uint64_t size, const std::string& path,
                                        const BlockLocation& where, std::string_view typedPassword)
{
    std::array<std::uint8_t, kStrongHeaderSize> headerBytes{};
    // The length is checked before any I/O; the header is then parsed to get the salt and cost the
    // key needs.
    if (!StrongLayoutOf(where.length))
        return Failure(Status::NoHiddenData, path);
    if (const int error = ReadExactAt(fd, headerBytes, where.start); error != 0)
        return Failure(Status::ReadFailed, path, error);
    const auto header = ParseStrongHeader(headerBytes);
    if (!header)
        return Failure(Status::NoHiddenData, path); // unknown version or a cost out of bounds
    UnlockedBlock block;
    // Derivation uses the cost from the block, already bounded by ParseStrongHeader, so a hostile
    // header cannot demand unbounded memory.
    if (!DeriveStrongKey(typedPassword, *header, &block.strongKey))
        return Failure(Status::OutOfMemory);
    // The header is read again inside OpenFirstChunk, where it serves as the first chunk's
    // additional data.
    auto first = OpenFirstChunk(fd, path, where, block.strongKey);
    if (!first)
        return first.error();
    block.cipher = BlockCipher::Strong;
    block.carrierSize = size;
    block.location = where;
    block.kind = first->head.kind;
    block.password = typedPassword;
    block.fileName = first->head.fileName;
    // This offset is where the chunks start, not where the content sits; VerifyStrongStillUnlocked
    // compares it as recorded here.
    block.payloadOffset = where.start + kStrongHeaderSize;
    // Content length without the payload head: "hello" gives 6 - 1 = 5.
    block.payloadLength = first->layout.plainLength - first->head.contentStart;
    return block;
}

Error VerifyStrongStillUnlocked(int fd, std::uint64_t size, const std::string& path, const UnlockedBlock& block)
{
    // Carrier size, then the location of its last block, then the first chunk under the saved key:
    // each must still match what unlock saw.
    if (size != block.carrierSize)
        return Failure(Status::CarrierChanged, path);
    auto located = ReadLastBlockLocation(fd, size, path);
    if (!located)
        return located.error();
    if (!*located || **located != block.location)
        return Failure(Status::CarrierChanged, path);
    auto first = OpenFirstChunk(fd, path, block.location, block.strongKey);
    // Read errors pass through; any other failure, including one that OpenFirstChunk would call a
    // wrong password, means the block's bytes changed since unlock.
    if (!first)
        return first.status() == Status::ReadFailed ? first.error() : Failure(Status::CarrierChanged, path);
    if (first->head.kind != block.kind || first->head.fileName != block.fileName
        || block.payloadOffset != block.location.start + kStrongHeaderSize
        || block.payloadLength != first->layout.plainLength - first->head.contentStart)
        return Failure(Status::CarrierChanged, path);
    return Success();
}

Result<std::string> ReadStrongText(int fd, const std::string& path, const UnlockedBlock& block)
{
    std::string text;
    // After the first zero byte later content is ignored, yet every chunk is still decrypted and
    // authenticated by StreamContent.
    bool ended = false; // the text ends at a zero byte, as a legacy one does
    auto error = StreamContent(fd, path, block, [&](std::span<const std::uint8_t> content) {
        if (!ended) {
            const auto zero = std::find(content.begin(), content.end(), std::uint8_t{0});
            // AppendWiping is used for each append of plaintext into the growing string.
            AppendWiping(text, content.first(static_cast<std::size_t>(zero - content.begin())));
            ended = zero != content.end();
        }
        return Success();
    });
    if (!error) {
        // A failure in any later chunk discards text already collected, so nothing from a block
        // that fails to authenticate is returned.
        SecureWipe(text); // unverified text never leaves
        return error;
    }
    return text;
}

Error ForEachStrongContentPiece(int carrierFd, const std::string& carrierPath, const UnlockedBlock& block,
                                const std::function<Error(std::span<const std::uint8_t>)>& sink)
{
    // The sink is handed on directly; what was said for StreamContent's spans holds for it.
    return StreamContent(carrierFd, carrierPath, block, sink);
}

} // namespace detail

} // namespace tavrisk::core
