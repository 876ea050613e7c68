#pragma once
// Crash safety of the modifying operations. While an append or the move of a
// replacement runs, the carrier carries a durable note of what is under way:
// the extended attribute "user.tavrisk.pending". The block format has no
// forward pointer, so a block cut short by a killed process could otherwise
// hide every block before it. Whoever finds the note under the carrier's lock
// knows its writer is gone (a live writer would hold the exclusive lock) and
// finishes the job: a torn append is truncated back to the former length, an
// interrupted replacement move is completed from the intact copy.
// On file systems without extended attributes the operations run unrecorded.

#include "core/carrier_io.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrisk::core::detail {

inline constexpr const char* kPendingAttribute = "user.tavrisk.pending";

struct PendingRecord {
    enum class Kind { Append, Replace };
    Kind kind = Kind::Append;
    std::uint64_t formerSize = 0; // F: the carrier's size before the operation
    std::uint64_t limit = 0;      // Append: the largest size the append reaches
    std::uint64_t start = 0;      // Replace: S, where the new block belongs
    std::uint64_t copyAt = 0;     // Replace: C >= S + N, where the complete new block waits
    std::uint64_t newLength = 0;  // Replace: N
    bool operator==(const PendingRecord&) const = default;
};

std::string FormatPendingRecord(const PendingRecord& record);
// nullopt for anything that is not a well-formed, self-consistent record.
std::optional<PendingRecord> ParsePendingRecord(std::string_view text);

// The note of one operation on a carrier that the caller holds locked exclusively.
class PendingNote {
public:
    PendingNote(int fd, const std::string& path) : m_fd(fd), m_path(path) {}
    // Writes the record and flushes it before any block byte is written. Where
    // the file system keeps no extended attributes the note stays inactive.
    Error Begin(const PendingRecord& record);
    // Replaces the record in one step (nothing when inactive).
    Error Switch(const PendingRecord& record);
    // Removes the record and flushes, so a reported success stays a success.
    Error End();
    bool active() const { return m_active; }

private:
    int m_fd;
    const std::string& m_path;
    bool m_active = false;
};

// The record left on the carrier, if any. Records that do not parse come back
// as nullopt with *foreign set.
Result<std::optional<PendingRecord>> ReadPendingRecord(int fd, const std::string& path, bool* foreign = nullptr);

// Under the exclusive lock on a descriptor open for reading and writing:
// finishes what a killed operation left behind, then removes the record. A
// record that does not describe this file's state (the file was changed by
// other means since) is removed and the bytes are left alone.
Error RepairCarrier(int fd, const std::string& path);

// A carrier open for reading under a shared lock, and the size its readers go
// by: the repaired size, or when the carrier cannot be repaired (no write
// access) the size it had before the interrupted operation.
struct ReadableCarrier {
    OpenedFile file;
    FileLock lock;
    std::uint64_t size = 0;
};
Result<ReadableCarrier> OpenCarrierForReading(const std::string& path);

} // namespace tavrisk::core::detail
