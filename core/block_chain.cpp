/*
 * Walks stacked blocks downward. Each Next reads the trailer just below the current end, locates
 * its block and moves the end to that block's start. Reads are served from one window of up to 64
 * KiB that ends at the latest load. IsBlockChain runs this walk over a byte range.
 */
#include "core/block_chain.h"

#include "core/carrier_io.h"

#include <algorithm>
#include <cstring>

namespace tavrisk::core::detail {

namespace {

constexpr std::uint64_t kWindowSize = 64 * 1024;

} // namespace

int BlockChainWalker::Read(std::span<std::uint8_t> out, std::uint64_t offset)
{
    const std::uint64_t end = offset + out.size();
    if (offset < m_windowStart || end > m_windowStart + m_window.size()) {
        // Load the window ending here: walking down, the next reads fall inside it.
        m_windowStart = end > kWindowSize ? end - kWindowSize : 0;
        m_window.resize(static_cast<std::size_t>(end - m_windowStart));
        if (const int error = ReadExactAt(m_fd, m_window, m_windowStart); error != 0) {
            // A failed load empties the window, so the next call reloads instead of copying stale
            // bytes.
            m_window.clear();
            return error;
        }
    }
    std::memcpy(out.data(), m_window.data() + (offset - m_windowStart), out.size());
    return 0;
}

Result<std::optional<BlockSummary>> BlockChainWalker::Next()
{
    // With fewer than 12 bytes left no trailer fits, and the walk simply ends without an error.
    if (m_end < kTrailerSize)
        return std::optional<BlockSummary>{};
    std::uint8_t trailer[kTrailerSize];
    if (const int error = Read(trailer, m_end - kTrailerSize); error != 0)
        return Failure(Status::ReadFailed, m_path, error);
    // m_end stands in for the carrier size, so the located block must fit below the current end.
    const auto located = LocateBlockFromTrailer(trailer, m_end);
    if (!located)
        return std::optional<BlockSummary>{};
    std::uint8_t head[2];
    if (const int error = Read(head, located->start); error != 0)
        return Failure(Status::ReadFailed, m_path, error);
    if (2 + std::uint64_t{head[1]} > located->length - kTrailerSize)
        return std::optional<BlockSummary>{}; // password would run into the length word: not a block
    m_end = located->start; // each block is at least 14 bytes, so a walk ends
    return std::optional<BlockSummary>{
        BlockSummary{located->start, located->length, head[0], IsStrongBlockHead(head[0], head[1])}};
}

Result<bool> IsBlockChain(int fd, std::uint64_t from, std::uint64_t to, const std::string& path)
{
    if (to <= from)
        return false;
    BlockChainWalker walker(fd, to, path);
    while (walker.end() > from) {
        auto block = walker.Next();
        if (!block)
            return block.error();
        if (!*block)
            return false;
    }
    // The walk must land exactly on from: with from = 100 and to = 140, a 40-byte block gives
    // true, while a 50-byte one starts at 90 and gives false.
    return walker.end() == from;
}

} // namespace tavrisk::core::detail
