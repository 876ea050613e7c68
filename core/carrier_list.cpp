// Reading trailers without a password: the probe of the last block and the
// walk over stacked blocks from the newest back.

#include "core/block_chain.h"
#include "core/carrier.h"
#include "core/carrier_block_writer.h"
#include "core/carrier_pending.h"

namespace tavrisk::core {

using namespace detail;

// Opens the carrier under a shared lock through OpenCarrierForReading, so the reported size is the
// one readers go by (after a repair, or the size before an interrupted operation of ours), and the
// last block is located from the trailer within that size only.
Result<CarrierProbe> ProbeCarrier(const std::string& carrierPath, const LockWait& lockWait)
{
    return GuardMemory([&]() -> Result<CarrierProbe> {
        auto carrier = OpenCarrierForReading(carrierPath, lockWait);
        if (!carrier)
            return carrier.error();
        auto located = ReadLastBlockLocation(carrier->file.fd.get(), carrier->size, carrierPath);
        if (!located)
            return located.error();
        return CarrierProbe{carrier->size, *located};
    });
}

Error VisitBlocks(const std::string& carrierPath, const std::function<bool(const BlockSummary&)>& visit,
                  const LockWait& lockWait)
{
    // The single-callback form passes an onSize that ignores the size.
    return VisitBlocks(carrierPath, [](std::uint64_t) {}, visit, lockWait);
}

Error VisitBlocks(const std::string& carrierPath, const std::function<void(std::uint64_t size)>& onSize,
                  const std::function<bool(const BlockSummary&)>& visit, const LockWait& lockWait)
{
    return GuardMemory([&]() -> Error {
        auto carrier = OpenCarrierForReading(carrierPath, lockWait);
        if (!carrier)
            return carrier.error();
        // Called once with the readable size before the first block is visited, even when the
        // carrier holds no blocks.
        onSize(carrier->size);
        BlockChainWalker walker(carrier->file.fd.get(), carrier->size, carrierPath);
        // The walker yields blocks from the newest back. A read error from Next ends the walk with
        // that error; running out of blocks, or visit returning false, ends it with Success.
        for (;;) {
            auto block = walker.Next();
            if (!block)
                return block.error();
            if (!*block || !visit(**block))
                return Success();
        }
    });
}

Result<std::vector<BlockSummary>> ListBlocks(const std::string& carrierPath, const LockWait& lockWait)
{
    return GuardMemory([&]() -> Result<std::vector<BlockSummary>> {
        std::vector<BlockSummary> blocks;
        auto error = VisitBlocks(
            carrierPath,
            [&](const BlockSummary& block) {
                blocks.push_back(block);
                return true;
            },
            lockWait);
        // An Error that tests false is a failure and is passed on as is; on success the vector
        // holds every block, newest first.
        if (!error)
            return error;
        return blocks;
    });
}

Result<std::optional<std::uint64_t>> OldestBlockStart(const std::string& carrierPath, const LockWait& lockWait)
{
    std::optional<std::uint64_t> oldest;
    auto error = VisitBlocks(
        carrierPath,
        [&](const BlockSummary& block) {
            // Overwritten on each visit; since the walk runs from the newest back, the last value
            // kept is the oldest block's offset. It stays nullopt when the carrier has no blocks.
            oldest = block.offset;
            return true;
        },
        lockWait);
    if (!error)
        return error;
    return oldest;
}

} // namespace tavrisk::core
