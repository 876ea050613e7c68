// Unlocking the last block (trailer, then the head for the password check)
// and reading a hidden text.

#include "core/carrier_block_writer.h"
#include "core/carrier_unlocked.h"
#include "core/secure_wipe.h"
#include "core/strong_carrier.h"

#include <algorithm>
#include <fcntl.h>
#include <vector>

namespace tavrisk::core {

using namespace detail;

// Wipes the copy of the typed password that the block keeps, over its whole allocation, when the
// block is destroyed.
UnlockedBlock::~UnlockedBlock()
{
    SecureWipe(password);
}

namespace detail {

// Asks FileSize for the descriptor's length; when it gives none, the errno it left in statError
// becomes the osError of ReadFailed.
Result<std::uint64_t> CurrentSize(int fd, const std::string& path)
{
    int statError = 0;
    const auto size = FileSize(fd, &statError);
    if (!size)
        return Failure(Status::ReadFailed, path, statError);
    return *size;
}

// Finds the last block from the trailer, then reads its two head bytes (type, stored password
// length n). A strong head goes to UnlockStrongBlock. Any other block must hold n stored password
// bytes that the typed password opens, and its payload runs from after the head fields up to
// payloadEnd. Example: a text block at start 1000 with n = 6 gives payloadOffset 1008 and
// payloadLength payloadEnd - 8.
Result<UnlockedBlock> UnlockOpenCarrier(int fd, std::uint64_t size, const std::string& path,
                                        std::string_view typedPassword)
{
    auto located = ReadLastBlockLocation(fd, size, path);
    if (!located)
        return located.error();
    if (!*located)
        return Failure(Status::NoHiddenData, path);
    const BlockLocation where = **located;
    const std::uint64_t payloadEnd = where.length - kTrailerSize; // block offset of the length word

    std::uint8_t head[2 + kMaxStoredPasswordLength];
    if (const int error = ReadExactAt(fd, std::span(head, 2), where.start); error != 0)
        return Failure(Status::ReadFailed, path, error);
    // A strong head is recognised from its two bytes alone, so it is tested before head[1] is used
    // as a password length.
    if (IsStrongBlockHead(head[0], head[1]))
        return UnlockStrongBlock(fd, size, path, where, typedPassword);
    const std::size_t n = head[1];
    if (2 + n > payloadEnd)
        return Failure(Status::NoHiddenData, path); // password runs into the length word
    if (const int error = ReadExactAt(fd, std::span(head + 2, n), where.start + 2); error != 0)
        return Failure(Status::ReadFailed, path, error);
    // CheckPassword unscrambles the stored bytes with the typed password and decodes them;
    // anything but an exact match is WrongPassword.
    if (!CheckPassword(std::span(head, 2 + n), typedPassword))
        return Failure(Status::WrongPassword, path);

    UnlockedBlock block;
    block.carrierSize = size;
    block.location = where;
    // Kept because the payload and the file name are unscrambled with it later, and
    // VerifyStillUnlocked runs the unlock again with it.
    block.password = typedPassword;
    if (head[0] == kTextBlockType) {
        block.kind = BlockKind::Text;
        block.payloadOffset = where.start + 2 + n;
        block.payloadLength = payloadEnd - (2 + n);
        return block;
    }
    // Any other type byte is read as a file block.
    block.kind = BlockKind::File;
    if (3 + n > payloadEnd)
        return Failure(Status::NoHiddenData, path);
    std::uint8_t nameBytes[1 + kMaxNameLength];
    // Wipes the whole name buffer on every return below, so an unscrambled name is not left on the
    // stack after an error.
    struct WipeName {
        std::uint8_t* bytes;
        ~WipeName() { SecureWipe(bytes, 1 + kMaxNameLength); }
    } wipeName{nameBytes};
    if (const int error = ReadExactAt(fd, std::span(nameBytes, 1), where.start + 2 + n); error != 0)
        return Failure(Status::ReadFailed, path, error);
    // The block's scramble stream counts from offset start + 2. The stored password takes indices
    // 0 to n - 1, so the name-length byte is index n and the name continues at n + 1.
    ScrambleWithPassword(std::span(nameBytes, 1), typedPassword, n);
    const std::size_t m = nameBytes[0];
    if (3 + n + m > payloadEnd)
        return Failure(Status::NoHiddenData, path); // name runs into the length word
    if (const int error = ReadExactAt(fd, std::span(nameBytes + 1, m), where.start + 3 + n); error != 0)
        return Failure(Status::ReadFailed, path, error);
    ScrambleWithPassword(std::span(nameBytes + 1, m), typedPassword, n + 1);
    block.fileName.assign(reinterpret_cast<const char*>(nameBytes + 1), m);
    // Example: with n = 6 and m = 10 the name lies at block offsets 9 to 18, and the file content
    // begins at start + 19.
    block.payloadOffset = where.start + 3 + n + m;
    block.payloadLength = payloadEnd - (3 + n + m);
    return block;
}

// For a non-strong block, first checks that the payload range is consistent, then unlocks again
// with the saved password and compares the results. A read error is passed on unchanged. Any other
// failure, such as no block or a password that no longer opens it, becomes CarrierChanged, because
// this block did open before.
Error VerifyStillUnlocked(int fd, std::uint64_t size, const std::string& path, const UnlockedBlock& block)
{
    if (block.cipher == BlockCipher::Strong)
        return VerifyStrongStillUnlocked(fd, size, path, block);
    const auto& where = block.location;
    if (block.payloadOffset < where.start + 2
        || block.payloadOffset + block.payloadLength + kTrailerSize != where.start + where.length)
        return Failure(Status::InvalidArgument, path);
    auto now = UnlockOpenCarrier(fd, size, path, block.password);
    if (!now) {
        if (now.status() == Status::ReadFailed)
            return now.error();
        return Failure(Status::CarrierChanged, path);
    }
    // payloadLength needs no check of its own: when location and payloadOffset are equal and the
    // range test above passed, it is equal too.
    if (now->carrierSize != block.carrierSize || now->location != where || now->kind != block.kind
        || now->fileName != block.fileName || now->payloadOffset != block.payloadOffset)
        return Failure(Status::CarrierChanged, path);
    return Success();
}

// The check runs on the same descriptor and size that are returned, so the caller reads from the
// file that was just verified.
Result<ReadableCarrier> OpenStillUnlocked(const std::string& path, const UnlockedBlock& block,
                                          const LockWait& lockWait)
{
    auto carrier = OpenCarrierForReading(path, lockWait);
    if (!carrier)
        return carrier.error();
    if (auto error = VerifyStillUnlocked(carrier->file.fd.get(), carrier->size, path, block); !error)
        return error;
    return carrier;
}

} // namespace detail

Result<UnlockedBlock> UnlockLastBlock(const std::string& carrierPath, std::string_view typedPassword,
                                      const LockWait& lockWait)
{
    return GuardMemory([&]() -> Result<UnlockedBlock> {
        // An empty password is refused as InvalidArgument before the carrier is opened, rather
        // than being reported as WrongPassword.
        if (typedPassword.empty())
            return Failure(Status::InvalidArgument);
        auto carrier = OpenCarrierForReading(carrierPath, lockWait);
        if (!carrier)
            return carrier.error();
        return UnlockOpenCarrier(carrier->file.fd.get(), carrier->size, carrierPath, typedPassword);
    });
}

Result<std::string> ReadHiddenText(const std::string& carrierPath, const UnlockedBlock& block,
                                   const LockWait& lockWait)
{
    return GuardMemory([&]() -> Result<std::string> {
        if (block.kind != BlockKind::Text)
            return Failure(Status::InvalidArgument, carrierPath);
        auto carrier = OpenStillUnlocked(carrierPath, block, lockWait);
        if (!carrier)
            return carrier.error();
        const int fd = carrier->file.fd.get();
        if (block.cipher == BlockCipher::Strong)
            return ReadStrongText(fd, carrierPath, block);

        // Chunk by chunk, stopping at the first zero byte.
        std::string text;
        // The buffer holds at most kChunkSize bytes, fewer for a short payload. A zero-length
        // payload gives an empty buffer, the loop does not run and the text is empty.
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(
            std::min<std::uint64_t>(block.payloadLength, kChunkSize)));
        WipeOnExit wipeChunk(chunk); // unscrambled text
        // The payload's index in the scramble stream, which starts at start + 2. For a text block
        // this is n, so with n = 6 payload byte 0 uses scramble index 6.
        const std::uint64_t scrambleBase = block.payloadOffset - (block.location.start + 2);
        for (std::uint64_t done = 0; done < block.payloadLength;) {
            const auto span = std::span(chunk).first(static_cast<std::size_t>(
                std::min<std::uint64_t>(chunk.size(), block.payloadLength - done)));
            if (const int error = ReadExactAt(fd, span, block.payloadOffset + done); error != 0)
                return Failure(Status::ReadFailed, carrierPath, error);
            // Continuing from scrambleBase + done keeps the key phase right across chunk
            // boundaries.
            ScrambleWithPassword(span, block.password, scrambleBase + done);
            // The text ends at its first zero byte; the payload after it is neither appended nor
            // read.
            const auto zero = std::find(span.begin(), span.end(), std::uint8_t{0});
            AppendWiping(text, span.first(static_cast<std::size_t>(zero - span.begin())));
            if (zero != span.end())
                break;
            done += span.size();
        }
        return text;
    });
}

} // namespace tavrisk::core
