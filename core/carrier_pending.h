#pragma once
// Crash safety of the modifying operations. While an append or the move of a
// replacement runs, the carrier carries a durable note of what is under way:
// the extended attribute "user.tavrisk.pending". The block format has no
// forward pointer, so a block cut short by a killed process could otherwise
// hide every block before it. Whoever finds our note under the carrier's lock
// knows its writer is gone (a live writer would hold the exclusive lock) and
// finishes the job: a torn append is truncated back to the former length, an
// interrupted replacement move is completed from the intact copy.
//
// Extended attributes travel with copies (cp -a, tar --xattrs, rsync -X) and
// anyone may put one on a file, so a note proves nothing by being there. It
// is bound to the file it was written on: device and inode, and the birth
// time where the file system keeps one; where it keeps none, the file's
// change time must still equal its modification time (every write of ours
// leaves them equal, while copying tools set an old modification time after
// writing). A note that is not bound to the file it is on, does not parse
// (notes of earlier versions among them), or records numbers no writer of
// ours records, is foreign: never acted on, left alone by readers, and
// replaced or removed only by an operation that changes the carrier anyway.
// Even our own note never cuts away a tail that is a complete chain of blocks
// (the append finished and only the note's removal was lost).
// On file systems without extended attributes the operations run unrecorded.

#include "core/carrier_io.h"
#include "core/file_identity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrisk::core::detail {

inline constexpr const char* kPendingAttribute = "user.tavrisk.pending";

struct PendingRecord {
    // Append: a block written at the carrier's end. Copy: the new block of a
    // replacement written at copyAt, not yet in place. Replace: that copy is
    // complete and being moved down over the old block.
    enum class Kind { Append, Copy, Replace };
    Kind kind = Kind::Append;
    std::uint64_t formerSize = 0; // F: the carrier's size before the operation
    std::uint64_t start = 0;      // Append: F; Copy: where the block is written; Replace: S, where it belongs
    std::uint64_t limit = 0;      // Append, Copy: the largest size the write reaches
    std::uint64_t copyAt = 0;     // Replace: C = max(F, S + N), where the complete new block waits
    std::uint64_t newLength = 0;  // Replace: N
    bool operator==(const PendingRecord&) const = default;
};

// The file a note was written on.
struct NoteOwner {
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    std::optional<FileTime> birth;
    bool operator==(const NoteOwner&) const = default;
};
NoteOwner OwnerOf(const FileIdentity& identity);
// True when a note written for owner belongs to the file that has identity now.
bool NoteBelongsTo(const NoteOwner& owner, const FileIdentity& identity);

// "tavrisk-note 2 dev=8:3 ino=1234 birth=1700000000.000000001" (birth=none
// where the file system keeps no birth time).
std::string FormatNoteOwner(const NoteOwner& owner);
// "append F LIMIT", "copy F START LIMIT" or "replace S F C N".
std::string FormatPendingRecord(const PendingRecord& record);
// The note's whole value: the owner, a space, the record.
std::string FormatPendingNote(const NoteOwner& owner, const PendingRecord& record);
// nullopt for anything that is not a well-formed record whose numbers our
// writers could have recorded.
std::optional<PendingRecord> ParsePendingRecord(std::string_view text);
struct ParsedNote {
    NoteOwner owner;
    PendingRecord record;
};
std::optional<ParsedNote> ParsePendingNote(std::string_view text);

// The note of one operation on a carrier that the caller holds locked exclusively.
class PendingNote {
public:
    PendingNote(int fd, const std::string& path) : m_fd(fd), m_path(path) {}
    // Writes the record, bound to the carrier, in place of any note there, and
    // flushes it before any block byte is written. Where the file system
    // keeps no extended attributes the note stays inactive.
    Error Begin(const PendingRecord& record);
    // Replaces the record in one step (nothing when inactive).
    Error Switch(const PendingRecord& record);
    // Removes the record and flushes, so a reported success stays a success.
    Error End();
    bool active() const { return m_active; }

private:
    int m_fd;
    const std::string& m_path;
    NoteOwner m_owner;
    bool m_active = false;
};

enum class NoteState { None, Own, Foreign };
struct FoundNote {
    NoteState state = NoteState::None;
    PendingRecord record; // Own only
};
// What note the carrier carries, and whether it is ours (see above).
Result<FoundNote> FindPendingNote(int fd, const std::string& path);

// Removes any note on the carrier, ours or not, without a flush of its own:
// for an operation that changes the carrier anyway and flushes after.
Error RemovePendingNote(int fd, const std::string& path);

// Under the exclusive lock on a descriptor open for reading and writing:
// finishes what a killed operation of ours left behind, then removes its
// note. A note of ours that does not describe this file's state (the file was
// changed by other means since) is removed and the bytes are left alone. A
// foreign note is left where it is.
Error RepairCarrier(int fd, const std::string& path);

// A carrier open for reading under a shared lock, and the size its readers go
// by: the repaired size, or when the carrier cannot be repaired (no write
// access) the size it had before the interrupted operation of ours. A foreign
// note changes nothing.
struct ReadableCarrier {
    OpenedFile file;
    FileLock lock;
    std::uint64_t size = 0;
};
Result<ReadableCarrier> OpenCarrierForReading(const std::string& path, const LockWait& wait);

} // namespace tavrisk::core::detail
