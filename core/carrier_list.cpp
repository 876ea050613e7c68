// Reading trailers without a password: the probe of the last block and the
// walk over stacked blocks from the newest back.

#include "core/carrier.h"
#include "core/carrier_block_writer.h"
#include "core/carrier_pending.h"

#include <fcntl.h>

namespace tavrisk::core {

using namespace detail;

Result<CarrierProbe> ProbeCarrier(const std::string& carrierPath)
{
    return GuardMemory([&]() -> Result<CarrierProbe> {
        auto carrier = OpenCarrierForReading(carrierPath);
        if (!carrier)
            return carrier.error();
        auto located = ReadLastBlockLocation(carrier->file.fd.get(), carrier->size, carrierPath);
        if (!located)
            return located.error();
        return CarrierProbe{carrier->size, *located};
    });
}

Result<std::vector<BlockSummary>> ListBlocks(const std::string& carrierPath)
{
    return GuardMemory([&]() -> Result<std::vector<BlockSummary>> {
        auto carrier = OpenCarrierForReading(carrierPath);
        if (!carrier)
            return carrier.error();
        const int fd = carrier->file.fd.get();

        std::vector<BlockSummary> blocks;
        for (std::uint64_t end = carrier->size;;) {
            auto located = ReadLastBlockLocation(fd, end, carrierPath);
            if (!located)
                return located.error();
            if (!*located)
                break;
            const BlockLocation where = **located;
            std::uint8_t head[2];
            if (const int error = ReadExactAt(fd, head, where.start); error != 0)
                return Failure(Status::ReadFailed, carrierPath, error);
            if (2 + std::uint64_t{head[1]} > where.length - kTrailerSize)
                break; // password would run into the length word: not a block
            blocks.push_back({where.start, where.length, head[0], IsStrongBlockHead(head[0], head[1])});
            end = where.start; // each block is at least 14 bytes, so this ends
        }
        return blocks;
    });
}

} // namespace tavrisk::core
