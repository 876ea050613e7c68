#pragma once
// Internal: a new block checked and ready to be written, and the streaming
// writer that puts it into a carrier at a given offset (head, payload through
// the scramble in bounded buffers, trailer).

#include "core/carrier.h"
#include "core/carrier_io.h"
#include "core/carrier_pending.h"
#include "core/strong_block.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrisk::core::detail {

struct PreparedBlock {
    PreparedBlock() = default;
    PreparedBlock(PreparedBlock&&) = default;
    PreparedBlock& operator=(PreparedBlock&&) = default;
    ~PreparedBlock(); // wipes the password and the text

    BlockKind kind = BlockKind::Text;
    std::string password;
    std::string text;         // Text: the payload
    std::string name;         // File: the stored name
    std::string sourcePath;   // File: the file to hide
    OpenedFile source;        // File: open, with its length at the time of opening
    std::uint64_t length = 0; // L
    BlockCipher cipher = BlockCipher::Legacy;
    StrongKey strongKey;       // Strong: derived before anything is written
    StrongHeader strongHeader; // Strong: salt and cost; the stream header is made when written
};

// Validate and measure; nothing is written. Errors: InvalidArgument,
// PayloadTooLarge, and for a file NameTooLong and those of OpenRegularFile.
Result<PreparedBlock> PrepareTextBlock(std::string_view password, std::string_view text);
Result<PreparedBlock> PrepareFileBlock(std::string_view password, const FileToHide& file);
// The file part of preparing a file block, for either kind: its stored name
// (refused when longer than 255 bytes) and the source opened and measured.
Error OpenFileToHide(PreparedBlock& block, const FileToHide& file);

// True when the file to hide is the carrier itself.
bool IsSameFile(const PreparedBlock& block, const struct stat& carrier);

// Writes the whole block at offset, no flush, no rollback (the caller owns both).
Error WriteBlockAt(int carrierFd, std::uint64_t offset, const PreparedBlock& block,
                   const std::string& carrierPath);

// Writes the block at offset (at or past the carrier's end, formerSize) under
// note, begun here with a record of kind (Append: offset is formerSize; Copy:
// the first step of a replacement), and flushes it. No rollback: the caller
// holds an AppendRollback for that.
Error WriteRecordedBlock(int carrierFd, const PreparedBlock& block, const std::string& carrierPath,
                         std::uint64_t formerSize, std::uint64_t offset, PendingRecord::Kind kind,
                         PendingNote& note);

// Truncates the carrier back to its former length and ends the note unless
// released; a note that cannot be ended after a good truncation is harmless,
// one left on a carrier that could not be truncated lets the next repair do it.
class AppendRollback {
public:
    AppendRollback(int fd, std::uint64_t length, PendingNote& note) : m_fd(fd), m_length(length), m_note(note) {}
    AppendRollback(const AppendRollback&) = delete;
    AppendRollback& operator=(const AppendRollback&) = delete;
    ~AppendRollback();
    void Release() { m_armed = false; }

private:
    int m_fd;
    std::uint64_t m_length;
    PendingNote& m_note;
    bool m_armed = true;
};

// Appends the block at the carrier's current end, which the caller has locked
// and repaired: fsync before success; on any failure before the block is
// flushed whole the carrier is truncated back. Once it is, the append has
// succeeded: a note that then cannot be removed stays behind harmlessly (the
// next repair finds a complete block and only drops it).
Error AppendBlock(int carrierFd, const PreparedBlock& block, const std::string& carrierPath);

// Runs the test hook of a named step, if a test set one.
void ReachStep(const char* step, const std::string& carrierPath);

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
