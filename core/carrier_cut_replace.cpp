// Cutting the last block off in place, and replacing it by a new block
// without ever leaving the carrier with neither.

#include "core/carrier_block_writer.h"
#include "core/carrier_pending.h"
#include "core/carrier_test_hooks.h"
#include "core/carrier_unlocked.h"
#include "core/strong_carrier.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tavrisk::core {

using namespace detail;

namespace {

Result<OpenedFile> OpenUnlockedCarrier(const std::string& carrierPath, const UnlockedBlock& block,
                                       FileLock& lock, const LockWait& lockWait)
{
    auto carrier = OpenRegularFile(carrierPath, O_RDWR);
    if (!carrier)
        return carrier.error();
    const int fd = carrier->fd.get();
    if (auto error = lock.Acquire(fd, true, carrierPath, lockWait); !error)
        return error;
    if (auto error = RepairCarrier(fd, carrierPath); !error)
        return error;
    auto size = CurrentSize(fd, carrierPath);
    if (!size)
        return size.error();
    if (auto error = VerifyStillUnlocked(fd, *size, carrierPath, block); !error)
        return error;
    return carrier;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A copy of the block being replaced, in memory when small, else in an
// unlinked temporary file beside the carrier, so that a failed move can be
// undone byte for byte.
class BlockStash {
public:
    Error Save(int carrierFd, const std::string& carrierPath, std::uint64_t offset, std::uint64_t length)
    {
        m_length = length;
        if (length <= testing::TestHooks().replaceMemoryStashLimit) {
            m_bytes.resize(static_cast<std::size_t>(length));
            if (const int error = ReadExactAt(carrierFd, m_bytes, offset); error != 0)
                return Failure(Status::ReadFailed, carrierPath, error);
            return Success();
        }
        const std::string folder = FolderOf(carrierPath);
        if (const int error = OpenTemporary(folder); error != 0)
            return Failure(Status::OpenFailed, folder, error);
        return CopyBetween(carrierFd, offset, m_file.get(), 0, length, carrierPath, folder);
    }

    // Writes the saved bytes back at offset; 0 or errno.
    int Restore(int carrierFd, std::uint64_t offset) const
    {
        if (!m_file.valid())
            return WriteAllAt(carrierFd, m_bytes, offset);
        const auto error = CopyBetween(m_file.get(), 0, carrierFd, offset, m_length, {}, {});
        return error.ok() ? 0 : (error.osError != 0 ? error.osError : EIO);
    }

private:
    int OpenTemporary(const std::string& folder)
    {
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            // File systems without O_TMPFILE: a named file, unlinked at once.
            static std::atomic<unsigned> counter = 0;
            char name[64];
            std::snprintf(name, sizeof name, "/.tavrisk-stash-%ld-%u", static_cast<long>(::getpid()), ++counter);
            const std::string path = folder + name;
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                return errno;
            ::unlink(path.c_str());
        }
        m_file = UniqueFd(fd);
        return 0;
    }

    static Error CopyBetween(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                             std::uint64_t length, const std::string& fromPath, const std::string& toPath)
    {
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunkSize)));
        for (std::uint64_t done = 0; done < length;) {
            const auto span = std::span(chunk).first(
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done)));
            if (const int error = ReadExactAt(from, span, fromOffset + done); error != 0)
                return Failure(Status::ReadFailed, fromPath, error);
            if (const int error = WriteAllAt(to, span, toOffset + done); error != 0)
                return Failure(Status::WriteFailed, toPath, error);
            done += span.size();
        }
        return Success();
    }

    std::uint64_t m_length = 0;
    std::vector<std::uint8_t> m_bytes;
    UniqueFd m_file;
};

// Puts the old block back and the size back to F unless the replace
// completed. Should the process die while it does so, the replace note makes
// the next repair complete the move instead.
class ReplaceRollback {
public:
    ReplaceRollback(int fd, const BlockStash& stash, std::uint64_t start, std::uint64_t size, PendingNote& note)
        : m_fd(fd), m_stash(stash), m_start(start), m_size(size), m_note(note) {}
    ReplaceRollback(const ReplaceRollback&) = delete;
    ReplaceRollback& operator=(const ReplaceRollback&) = delete;
    ~ReplaceRollback()
    {
        if (m_armed && m_stash.Restore(m_fd, m_start) == 0 && TruncateFile(m_fd, m_size) == 0
            && SyncFile(m_fd) == 0)
            m_note.End();
    }
    void Release() { m_armed = false; }

private:
    int m_fd;
    const BlockStash& m_stash;
    std::uint64_t m_start;
    std::uint64_t m_size;
    PendingNote& m_note;
    bool m_armed = true;
};

// Copies length bytes from source down to destination (destination + length
// <= source, so the source stays intact and the move can be repeated). 0 or errno.
int MoveDown(int fd, std::vector<std::uint8_t>& chunk, std::uint64_t source, std::uint64_t destination,
             std::uint64_t length)
{
    for (std::uint64_t done = 0; done < length;) {
        const auto span = std::span(chunk).first(
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done)));
        if (const int error = ReadExactAt(fd, span, source + done); error != 0)
            return error;
        if (auto hook = testing::TestHooks().failReplaceMove) {
            if (const int error = hook(); error != 0)
                return error;
        }
        if (const int error = WriteAllAt(fd, span, destination + done); error != 0)
            return error;
        done += span.size();
    }
    return 0;
}

} // namespace

Error CutLastBlock(const std::string& carrierPath, const UnlockedBlock& block, const LockWait& lockWait)
{
    return GuardMemory([&]() -> Error {
        PrepareProcessForCarrierWrites();
        FileLock lock;
        auto carrier = OpenUnlockedCarrier(carrierPath, block, lock, lockWait);
        if (!carrier)
            return carrier.error();
        // In place: the bytes before the block are never rewritten.
        if (const int error = TruncateFile(carrier->fd.get(), block.location.start); error != 0)
            return Failure(Status::WriteFailed, carrierPath, error);
        // A foreign note goes with the change (ours were dealt with by the repair).
        if (auto error = RemovePendingNote(carrier->fd.get(), carrierPath); !error)
            return error;
        if (const int error = SyncFile(carrier->fd.get()); error != 0)
            return Failure(Status::WriteFailed, carrierPath, error);
        return Success();
    });
}

Error ReplaceLastBlock(const std::string& carrierPath, const UnlockedBlock& block, const NewBlock& replacement,
                       const LockWait& lockWait)
{
    return GuardMemory([&]() -> Error {
        const bool strong = replacement.cipher == BlockCipher::Strong;
        auto prepared = replacement.kind == BlockKind::Text
                            ? (strong ? PrepareStrongTextBlock(replacement.password, replacement.text)
                                      : PrepareTextBlock(replacement.password, replacement.text))
                            : (strong ? PrepareStrongFileBlock(replacement.password, replacement.filePath)
                                      : PrepareFileBlock(replacement.password, replacement.filePath));
        if (!prepared)
            return prepared.error();
        PrepareProcessForCarrierWrites();
        FileLock lock;
        auto carrier = OpenUnlockedCarrier(carrierPath, block, lock, lockWait);
        if (!carrier)
            return carrier.error();
        if (IsSameFile(*prepared, carrier->info))
            return Failure(Status::SameFile, carrierPath);
        const int fd = carrier->fd.get();
        const std::uint64_t start = block.location.start;
        const std::uint64_t size = block.carrierSize;
        const std::uint64_t newLength = prepared->length;
        // The new block is first written where moving it down never overwrites
        // it: after the old block, or further out when it is the longer one.
        const std::uint64_t copyAt = std::max(size, start + newLength);

        // Everything that allocates happens before the first write.
        BlockStash stash;
        if (auto error = stash.Save(fd, carrierPath, start, size - start); !error)
            return error;
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(newLength, kChunkSize)));

        // 1. The new block at its copy, flushed: the old block is untouched.
        PendingNote note(fd, carrierPath);
        {
            AppendRollback appendRollback(fd, size, note);
            if (auto error = WriteRecordedBlock(fd, *prepared, carrierPath, size, copyAt, PendingRecord::Kind::Copy,
                                                note);
                !error)
                return error;
            // From here a killed process is completed by the next repair.
            PendingRecord moving;
            moving.kind = PendingRecord::Kind::Replace;
            moving.formerSize = size;
            moving.start = start;
            moving.copyAt = copyAt;
            moving.newLength = newLength;
            if (auto error = note.Switch(moving); !error)
                return error;
            appendRollback.Release();
        }
        // 2. Move it down over the old one; from here a failure restores the old block.
        ReplaceRollback rollback(fd, stash, start, size, note);
        ReachStep("moving", carrierPath);
        if (const int error = MoveDown(fd, chunk, copyAt, start, newLength); error != 0)
            return Failure(Status::WriteFailed, carrierPath, error);
        if (const int error = SyncFile(fd); error != 0)
            return Failure(Status::WriteFailed, carrierPath, error);
        // 3. Drop the copy at the end.
        if (const int error = TruncateFile(fd, start + newLength); error != 0)
            return Failure(Status::WriteFailed, carrierPath, error);
        if (const int error = SyncFile(fd); error != 0)
            return Failure(Status::WriteFailed, carrierPath, error);
        // The new block is in place for good: a note left now is only dropped by the next repair.
        rollback.Release();
        note.End();
        return Success();
    });
}

} // namespace tavrisk::core
