// The hidden content read piece by piece, and handed to a stream once the
// whole block has verified.

#include "core/carrier_content.h"

#include "core/carrier_block_writer.h"
#include "core/carrier_pending.h"
#include "core/carrier_unlocked.h"
#include "core/secure_wipe.h"
#include "core/strong_carrier.h"

#include <algorithm>
#include <vector>

namespace tavrisk::core {

using namespace detail;

namespace detail {

namespace {

// The legacy payload, read and unscrambled chunk by chunk until its end or
// until finished turns true.
Error ForEachLegacyPiece(int fd, const std::string& path, const UnlockedBlock& block, const PieceSink& sink,
                         const bool& finished)
{
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(block.payloadLength, 1), kChunkSize)));
    WipeOnExit wipeChunk(chunk); // unscrambled content
    const std::uint64_t scrambleBase = block.payloadOffset - (block.location.start + 2);
    for (std::uint64_t done = 0; done < block.payloadLength && !finished;) {
        const auto span = std::span(chunk).first(static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk.size(), block.payloadLength - done)));
        if (const int error = ReadExactAt(fd, span, block.payloadOffset + done); error != 0)
            return Failure(Status::ReadFailed, path, error);
        ScrambleWithPassword(span, block.password, scrambleBase + done);
        if (auto error = sink(span); !error)
            return error;
        done += span.size();
    }
    return Success();
}

} // namespace

Error ForEachContentPiece(int carrierFd, const std::string& carrierPath, const UnlockedBlock& block,
                          const PieceSink& sink)
{
    // A text ends at its first zero byte; what follows is not handed over.
    bool textEnded = false;
    const PieceSink content = [&](std::span<const std::uint8_t> piece) -> Error {
        if (textEnded)
            return Success();
        if (block.kind == BlockKind::Text) {
            const auto zero = std::find(piece.begin(), piece.end(), std::uint8_t{0});
            textEnded = zero != piece.end();
            piece = piece.first(static_cast<std::size_t>(zero - piece.begin()));
        }
        return piece.empty() ? Success() : sink(piece);
    };
    if (block.cipher == BlockCipher::Strong)
        return ForEachStrongContentPiece(carrierFd, carrierPath, block, content);
    // Nothing to verify in a legacy block: reading stops where the text ends.
    return ForEachLegacyPiece(carrierFd, carrierPath, block, content, textEnded);
}

} // namespace detail

Error StreamHiddenContent(const std::string& carrierPath, const UnlockedBlock& block, const ContentSink& sink,
                          const std::string& outputName, const LockWait& lockWait, OperationContext* context)
{
    return GuardMemory([&]() -> Error {
        auto carrier = OpenStillUnlocked(carrierPath, block, lockWait);
        if (!carrier)
            return carrier.error();
        const int fd = carrier->file.fd.get();

        const bool check = block.cipher == BlockCipher::Strong;
        const std::uint64_t total = (check ? 2 : 1) * block.payloadLength;
        std::uint64_t done = 0;
        const auto passOn = [&](std::span<const std::uint8_t> piece, bool handOver) -> Error {
            if (context && context->ShouldStop())
                return Failure(Status::Cancelled, outputName);
            if (handOver) {
                if (const int error = sink(piece); error != 0)
                    return Failure(Status::WriteFailed, outputName, error);
            }
            done += piece.size();
            if (context)
                context->Report(done, total);
            return Success();
        };
        // A stream cannot take back what it was given: a strong block is
        // checked whole before its first byte goes out.
        if (check) {
            if (auto error = ForEachContentPiece(fd, carrierPath, block,
                                                 [&](std::span<const std::uint8_t> piece) { return passOn(piece, false); });
                !error)
                return error;
        }
        return ForEachContentPiece(fd, carrierPath, block,
                                   [&](std::span<const std::uint8_t> piece) { return passOn(piece, true); });
    });
}

} // namespace tavrisk::core
