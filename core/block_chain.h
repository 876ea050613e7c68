#pragma once
// Internal: walking stacked blocks from an end offset down, trailer by
// trailer. Reads go through one window of bounded size, so a carrier of
// millions of tiny blocks costs neither memory nor a system call per block.

#include "core/carrier.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk::core::detail {

class BlockChainWalker {
public:
    BlockChainWalker(int fd, std::uint64_t end, const std::string& path) : m_fd(fd), m_end(end), m_path(path) {}

    // The block that ends where the walk stands, after which the walk stands
    // at its start; nullopt when no well-formed block ends there (no trailer,
    // or a password running into the length word). ReadFailed on a read error.
    Result<std::optional<BlockSummary>> Next();
    // Where the walk stands: the start of the last block returned.
    std::uint64_t end() const { return m_end; }

private:
    // 0 or errno.
    int Read(std::span<std::uint8_t> out, std::uint64_t offset);

    int m_fd;
    std::uint64_t m_end;
    const std::string& m_path;
    std::vector<std::uint8_t> m_window;
    std::uint64_t m_windowStart = 0;
};

// True when the bytes from `from` to `to` are one or more whole blocks, each
// ending where the next begins (a completed append, for instance).
Result<bool> IsBlockChain(int fd, std::uint64_t from, std::uint64_t to, const std::string& path);

} // namespace tavrisk::core::detail
