#pragma once
// Operations on carrier files: hide, unlock, read, extract, cut, replace, list.
// Every operation opens and closes its files within the call, reads only the
// trailer and the block (never the image part), keeps memory bounded whatever
// the payload size, holds an exclusive advisory lock (flock) on the carrier
// while it modifies it, and leaves the carrier byte for byte as it was on any
// failure. Success is reported only after the data is on disk (fsync).
// Readers hold a shared lock, so they never see a block half written. Another
// program holding the lock is waited for as lockWait says (10 s unless told
// otherwise), then the operation fails with Busy, nothing changed.
// Carriers, files to hide and extraction folders on the kernel's pseudo file
// systems (proc, sysfs, ...) are refused with PseudoFileSystem before any I/O.
// Errors carrying WriteFailed may also come from the operating system
// refusing to grow the file (EFBIG, ENOSPC): the carrier is then rolled back.
// A process killed while it modifies a carrier leaves a note on it (see
// carrier_pending.h); every later operation, reading ones included, first
// puts the carrier back to as it was before (a torn append) or as it was
// meant to be after (a replacement interrupted while moving). Only a note
// this program wrote on this very file is acted on; any other is ignored.
// Passwords and unscrambled bytes in buffers the core owns are wiped before
// they are freed; strings handed back to the caller are the caller's to wipe.

#include "core/block_format.h"
#include "core/lock_wait.h"
#include "core/operation_context.h"
#include "core/result.h"
#include "core/strong_block.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk::core {

// Makes a write past the process's file-size limit fail with EFBIG (which the
// operations roll back) instead of killing the process with SIGXFSZ: sets
// SIGXFSZ to ignored if it is at its default. Every modifying operation calls
// it itself; programs may call it once at start-up to make the choice visible.
void PrepareProcessForCarrierWrites();

// What the last 12 bytes of a carrier say, without any password.
struct CarrierProbe {
    std::uint64_t size = 0;                 // F, 64-bit
    std::optional<BlockLocation> lastBlock; // nullopt: no hidden data
};
// Errors: OpenFailed (missing, no access, ...), NotRegularFile, PseudoFileSystem,
// Busy, ReadFailed.
Result<CarrierProbe> ProbeCarrier(const std::string& carrierPath, const LockWait& lockWait = {});

// Append a text block. text must not contain a zero byte and password must be
// 1..255 bytes without a zero byte (new-password rules are the caller's: see
// IsValidNewPassword); otherwise InvalidArgument. An empty text makes a valid block without text
// (the GUI skips empty texts itself).
// With BlockCipher::Strong the block is a strong one (see strong_block.h) and
// the password must pass IsValidStrongPassword; otherwise InvalidArgument.
Error HideText(const std::string& carrierPath, std::string_view password, std::string_view text,
               BlockCipher cipher = BlockCipher::Legacy, const LockWait& lockWait = {});

// The file to hide: a path, or a file already open (standard input spooled
// to a file, say); stored under its own name or another one.
struct FileToHide {
    FileToHide(std::string filePath) : path(std::move(filePath)) {}
    FileToHide(const char* filePath) : path(filePath) {}
    // Opened and checked here unless fd is given; with fd, only the name that
    // errors concerning the file carry.
    std::string path;
    // An open regular file (any other is NotRegularFile), read from its
    // start whatever its offset; borrowed: it stays open.
    int fd = -1;
    // The stored name; when unset, FileNameOfPath(path).
    std::optional<std::string> name;
};

// Append a file block holding the file, stored under its name. The file is
// streamed in bounded buffers. Errors concerning the file to hide carry its
// path (OpenFailed, NotRegularFile, ReadFailed, SourceChanged, NameTooLong,
// PayloadTooLarge); those concerning the carrier carry the carrier's path.
Error HideFile(const std::string& carrierPath, std::string_view password, const FileToHide& file,
               BlockCipher cipher = BlockCipher::Legacy, const LockWait& lockWait = {});

// The last block, opened with a password that passed the check.
struct UnlockedBlock {
    UnlockedBlock() = default;
    UnlockedBlock(const UnlockedBlock&) = default;
    UnlockedBlock(UnlockedBlock&&) = default;
    UnlockedBlock& operator=(const UnlockedBlock&) = default;
    UnlockedBlock& operator=(UnlockedBlock&&) = default;
    ~UnlockedBlock(); // wipes the password
    std::uint64_t carrierSize = 0;   // F when it was unlocked
    BlockLocation location;          // start and L
    BlockKind kind = BlockKind::Text;
    std::string password;            // the verified password
    std::string fileName;            // file block: the stored name, as stored (unsanitised)
    std::uint64_t payloadOffset = 0; // absolute offset of the text or file content in the carrier
    std::uint64_t payloadLength = 0; // t or f
    // Strong: payloadOffset is where the first chunk starts, payloadLength the
    // content's length once decrypted, and the derived key opens the rest.
    BlockCipher cipher = BlockCipher::Legacy;
    StrongKey strongKey;
};
// A strong block (type 0x53, no stored password) is opened by deriving its key
// and authenticating its first chunk; a block malformed or asking for a cost
// beyond the reader's bounds reads as NoHiddenData.
// Errors: as ProbeCarrier, then NoHiddenData, WrongPassword, OutOfMemory.
Result<UnlockedBlock> UnlockLastBlock(const std::string& carrierPath, std::string_view typedPassword,
                                      const LockWait& lockWait = {});

// The hidden text, up to its first zero byte.
Result<std::string> ReadHiddenText(const std::string& carrierPath, const UnlockedBlock& block,
                                   const LockWait& lockWait = {});

// The name a stored file name is written under: a single safe component.
// Empty, ".", ".." or a name holding '/', '\' or a zero byte is reduced to its
// last component, or to "hidden_file" when nothing usable is left. Control
// characters (0x01 to 0x1F and 0x7F), which no name made on Windows holds and
// which a terminal would obey, each become '_'.
std::string SanitizedFileName(std::string_view storedName);

// folder + '/' + SanitizedFileName(block.fileName), with a doubled separator
// collapsed (a folder ending in '/' gets one separator). An empty folder
// means the current one: the result is then the bare name.
std::string ExtractionPath(const std::string& folder, const UnlockedBlock& block);

// Write the hidden file's content to ExtractionPath(folder, block). The data
// goes to a file without a name in the folder (O_TMPFILE), readable by its
// owner only, that is linked into place only once complete and flushed, so no
// failure and no kill leaves a partial file under any name, and a symbolic
// link at the target is replaced, never followed. Where the file system has
// no such files, a temporary name in the folder (owner only) stands in; it is
// removed on failure and on stop.
// A strong block's content reaches the target only if every chunk and the
// final tag verify; otherwise DataDamaged and no file.
// context, when given, hears of the progress (content bytes written of the
// content's length) and is asked between chunks whether to stop: a cancel
// request (from any thread or a signal handler) ends the extraction with
// Cancelled and nothing written.
// Errors: TargetExists (exists and !overwrite), SameFile, NotRegularFile
// (target is a folder or device), NotAFolder (folder is a file),
// OpenFailed/WriteFailed with the target path, ReadFailed with the carrier
// path, CarrierChanged, InvalidArgument (a text block), Cancelled.
// An empty folder means the current one. The new file gets a new file's
// permissions (0666 less the umask) once complete.
Result<std::string> ExtractHiddenFile(const std::string& carrierPath, const UnlockedBlock& block,
                                      const std::string& folder, bool overwrite, const LockWait& lockWait = {},
                                      OperationContext* context = nullptr);

// Write the hidden content to the file targetPath names: a text block's text
// (up to its first zero byte, as ReadHiddenText gives it) or a file block's
// content. The same safe write as ExtractHiddenFile: nothing under the
// target's name until the content is complete and flushed, a symbolic link
// at the target replaced, never followed, an existing file kept unless
// overwrite. targetPath ending in a folder ("out/", ".", "..") is
// NotRegularFile. Returns targetPath.
// Errors: as ExtractHiddenFile, the folder's with the folder's path.
Result<std::string> WriteHiddenContent(const std::string& carrierPath, const UnlockedBlock& block,
                                       const std::string& targetPath, bool overwrite, const LockWait& lockWait = {},
                                       OperationContext* context = nullptr);

// Hand the hidden content (as WriteHiddenContent writes it) to sink in
// order, in pieces of at most 1 MiB, for a stream such as standard output.
// Nothing is handed over before the whole block has verified: a strong block
// is read twice, once to check every chunk and the final tag (DataDamaged
// otherwise), once to hand it over; the shared lock is held throughout. sink
// returns 0 or an errno, which ends the read with WriteFailed and outputName.
// context as for ExtractHiddenFile.
using ContentSink = std::function<int(std::span<const std::uint8_t> piece)>;
Error StreamHiddenContent(const std::string& carrierPath, const UnlockedBlock& block, const ContentSink& sink,
                          const std::string& outputName, const LockWait& lockWait = {},
                          OperationContext* context = nullptr);

// Truncate the carrier to block.location.start (in place, fsync). Refuses with
// CarrierChanged when the carrier's size or last block no longer match.
Error CutLastBlock(const std::string& carrierPath, const UnlockedBlock& block, const LockWait& lockWait = {});

// Replace the unlocked last block by a new text or file block (new password
// allowed). The old block stays until the new one is fully written; on failure
// the carrier ends exactly as it was.
struct NewBlock {
    BlockKind kind = BlockKind::Text;
    std::string password;
    std::string text;       // kind == Text
    std::string filePath;   // kind == File
    BlockCipher cipher = BlockCipher::Legacy;
};
Error ReplaceLastBlock(const std::string& carrierPath, const UnlockedBlock& block, const NewBlock& replacement,
                       const LockWait& lockWait = {});

// Stacked blocks from the newest back, found by their plain trailers. Walking
// stops at the first position that does not end in a well-formed trailer.
struct BlockSummary {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint8_t typeByte = 0;  // 0x31 text, anything else is read as a file block
    bool strong = false;        // a strong block (0x53, n = 0): text or file only the password tells
};
// Hands each block to visit as it is found, in bounded memory whatever their
// number; visit returns false to stop the walk there.
Error VisitBlocks(const std::string& carrierPath, const std::function<bool(const BlockSummary&)>& visit,
                  const LockWait& lockWait = {});
// The same, telling onSize the carrier's size (as the walk sees it, under the
// same lock) before the first block.
Error VisitBlocks(const std::string& carrierPath, const std::function<void(std::uint64_t size)>& onSize,
                  const std::function<bool(const BlockSummary&)>& visit, const LockWait& lockWait = {});
// All of them at once (one BlockSummary each: for carriers of a known few blocks).
Result<std::vector<BlockSummary>> ListBlocks(const std::string& carrierPath, const LockWait& lockWait = {});
// Where the oldest block starts, which is where the picture's own bytes end;
// nullopt when the carrier holds no block. Walks the chain in bounded memory.
Result<std::optional<std::uint64_t>> OldestBlockStart(const std::string& carrierPath,
                                                      const LockWait& lockWait = {});

} // namespace tavrisk::core
