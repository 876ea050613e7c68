#pragma once
// Internal: a new block checked and ready to be written, and the streaming
// writer that puts it into a carrier at a given offset (head, payload through
// the scramble in bounded buffers, trailer).

#include "core/carrier_io.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrisk::core::detail {

struct PreparedBlock {
    BlockKind kind = BlockKind::Text;
    std::string password;
    std::string text;         // Text: the payload
    std::string name;         // File: the stored name
    std::string sourcePath;   // File: the file to hide
    OpenedFile source;        // File: open, with its length at the time of opening
    std::uint64_t length = 0; // L
};

// Validate and measure; nothing is written. Errors: InvalidArgument,
// PayloadTooLarge, and for a file NameTooLong and those of OpenRegularFile.
Result<PreparedBlock> PrepareTextBlock(std::string_view password, std::string_view text);
Result<PreparedBlock> PrepareFileBlock(std::string_view password, const std::string& filePath);

// True when the file to hide is the carrier itself.
bool IsSameFile(const PreparedBlock& block, const struct stat& carrier);

// Writes the whole block at offset, no flush, no rollback (the caller owns both).
Error WriteBlockAt(int carrierFd, std::uint64_t offset, const PreparedBlock& block,
                   const std::string& carrierPath);

// Appends the block at the carrier's current end, which the caller has locked:
// fsync before success; on any failure the carrier is truncated back.
Error AppendBlock(int carrierFd, const PreparedBlock& block, const std::string& carrierPath);

// Runs f and turns an allocation failure into OutOfMemory, so no exception
// leaves the core.
template <class F>
auto GuardMemory(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return Failure(Status::OutOfMemory);
    } catch (const std::length_error&) {
        return Failure(Status::OutOfMemory);
    }
}

} // namespace tavrisk::core::detail
