// Writing, finding and acting on the pending note (see carrier_pending.h).

#include "core/carrier_pending.h"

#include "core/block_chain.h"
#include "core/strong_block.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>
#include <vector>

namespace tavrisk::core::detail {

namespace {

bool NoAttributesHere(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// Copies length bytes from `from` to `to` (ranges apart) in bounded chunks.
int CopyWithin(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t length)
{
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunkSize)));
    for (std::uint64_t done = 0; done < length;) {
        const auto span = std::span(chunk).first(
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done)));
        if (const int error = ReadExactAt(fd, span, from + done); error != 0)
            return error;
        if (const int error = WriteAllAt(fd, span, to + done); error != 0)
            return error;
        done += span.size();
    }
    return 0;
}

int RemoveRecord(int fd)
{
    if (::fremovexattr(fd, kPendingAttribute) != 0 && errno != ENODATA && !NoAttributesHere(errno))
        return errno;
    return SyncFile(fd);
}

bool IsOurTypeByte(std::uint8_t type)
{
    return type == kTextBlockType || type == kFileBlockType || type == kStrongBlockType;
}

// The first byte of every block our writers write.
Result<bool> StartsWithOurTypeByte(int fd, std::uint64_t offset, const std::string& path)
{
    std::uint8_t type = 0;
    if (const int error = ReadExactAt(fd, std::span(&type, 1), offset); error != 0)
        return Failure(Status::ReadFailed, path, error);
    return IsOurTypeByte(type);
}

// True when the complete new block of a replacement still waits at its copy,
// which ends the file.
Result<bool> CopyIsIntact(int fd, const PendingRecord& record, const std::string& path)
{
    BlockChainWalker walker(fd, record.copyAt + record.newLength, path);
    auto copy = walker.Next();
    if (!copy)
        return copy.error();
    return *copy && (*copy)->offset == record.copyAt && IsOurTypeByte((*copy)->typeByte);
}

enum class Finding { TruncateToFormer, CompleteMove, RecordOnly };

// What our own note asks of the file as it is now.
Result<Finding> Judge(int fd, const PendingRecord& record, std::uint64_t size, const std::string& path)
{
    if (record.kind == PendingRecord::Kind::Replace) {
        if (size != record.copyAt + record.newLength)
            return Finding::RecordOnly; // e.g. the move was completed and cut to size
        auto intact = CopyIsIntact(fd, record, path);
        if (!intact)
            return intact.error();
        return *intact ? Finding::CompleteMove : Finding::RecordOnly;
    }
    // A torn write reaches past where the block starts and not past its end;
    // anything else was done to the file by other means.
    if (size <= record.start || size > record.limit)
        return Finding::RecordOnly;
    auto ours = StartsWithOurTypeByte(fd, record.start, path);
    if (!ours)
        return ours.error();
    if (!*ours)
        return Finding::RecordOnly;
    if (record.kind == PendingRecord::Kind::Append) {
        // Complete blocks back to the former end: the append finished and
        // only the note's removal was lost. Never cut those.
        auto complete = IsBlockChain(fd, record.formerSize, size, path);
        if (!complete)
            return complete.error();
        if (*complete)
            return Finding::RecordOnly;
    }
    // A copy for a replacement that never began to move is undone whole.
    return Finding::TruncateToFormer;
}

} // namespace

Error PendingNote::Begin(const PendingRecord& record)
{
    FileIdentity identity;
    if (const int error = ReadFileIdentity(m_fd, &identity); error != 0)
        return Failure(Status::ReadFailed, m_path, error);
    m_owner = OwnerOf(identity);
    const std::string value = FormatPendingNote(m_owner, record);
    // Flags 0: a foreign note there is replaced, as this operation changes the file anyway.
    if (::fsetxattr(m_fd, kPendingAttribute, value.data(), value.size(), 0) != 0) {
        if (NoAttributesHere(errno))
            return Success();
        return Failure(Status::WriteFailed, m_path, errno);
    }
    m_active = true;
    if (const int error = SyncFile(m_fd); error != 0)
        return Failure(Status::WriteFailed, m_path, error);
    return Success();
}

Error PendingNote::Switch(const PendingRecord& record)
{
    if (!m_active)
        return Success();
    const std::string value = FormatPendingNote(m_owner, record);
    if (::fsetxattr(m_fd, kPendingAttribute, value.data(), value.size(), XATTR_REPLACE) != 0)
        return Failure(Status::WriteFailed, m_path, errno);
    if (const int error = SyncFile(m_fd); error != 0)
        return Failure(Status::WriteFailed, m_path, error);
    return Success();
}

Error PendingNote::End()
{
    if (!m_active)
        return Success();
    if (const int error = RemoveRecord(m_fd); error != 0)
        return Failure(Status::WriteFailed, m_path, error);
    m_active = false;
    return Success();
}

Result<FoundNote> FindPendingNote(int fd, const std::string& path)
{
    char value[512];
    const ssize_t size = ::fgetxattr(fd, kPendingAttribute, value, sizeof value);
    if (size < 0) {
        if (errno == ENODATA || NoAttributesHere(errno))
            return FoundNote{};
        if (errno == ERANGE) // too long to be ours
            return FoundNote{NoteState::Foreign, {}};
        return Failure(Status::ReadFailed, path, errno);
    }
    const auto note = ParsePendingNote(std::string_view(value, static_cast<std::size_t>(size)));
    if (!note)
        return FoundNote{NoteState::Foreign, {}};
    FileIdentity identity;
    if (const int error = ReadFileIdentity(fd, &identity); error != 0)
        return Failure(Status::ReadFailed, path, error);
    if (!NoteBelongsTo(note->owner, identity))
        return FoundNote{NoteState::Foreign, {}};
    return FoundNote{NoteState::Own, note->record};
}

Error RemovePendingNote(int fd, const std::string& path)
{
    if (::fremovexattr(fd, kPendingAttribute) != 0 && errno != ENODATA && !NoAttributesHere(errno))
        return Failure(Status::WriteFailed, path, errno);
    return Success();
}

Error RepairCarrier(int fd, const std::string& path)
{
    auto found = FindPendingNote(fd, path);
    if (!found)
        return found.error();
    if (found->state != NoteState::Own)
        return Success();
    const PendingRecord& record = found->record;
    int statError = 0;
    const auto size = FileSize(fd, &statError);
    if (!size)
        return Failure(Status::ReadFailed, path, statError);
    auto finding = Judge(fd, record, *size, path);
    if (!finding)
        return finding.error();
    auto writeFailed = [&](int error) { return Failure(Status::WriteFailed, path, error); };
    switch (*finding) {
    case Finding::TruncateToFormer:
        if (const int error = TruncateFile(fd, record.formerSize); error != 0)
            return writeFailed(error);
        break;
    case Finding::CompleteMove:
        if (const int error = CopyWithin(fd, record.copyAt, record.start, record.newLength); error != 0)
            return writeFailed(error);
        if (const int error = SyncFile(fd); error != 0)
            return writeFailed(error);
        if (const int error = TruncateFile(fd, record.start + record.newLength); error != 0)
            return writeFailed(error);
        break;
    case Finding::RecordOnly:
        break;
    }
    // Flush the repair before the note goes, so a crash now repeats it.
    if (const int error = SyncFile(fd); error != 0)
        return writeFailed(error);
    if (const int error = RemoveRecord(fd); error != 0)
        return writeFailed(error);
    return Success();
}

namespace {

// Repairs the carrier through a descriptor of its own, when this process may
// write it and the path still names the same file.
void TryRepairAtPath(const std::string& path, const struct stat& expected, const LockWait& wait)
{
    auto carrier = OpenRegularFile(path, O_RDWR);
    if (!carrier || carrier->info.st_dev != expected.st_dev || carrier->info.st_ino != expected.st_ino)
        return;
    IgnoreFileSizeSignal();
    FileLock lock;
    if (!lock.Acquire(carrier->fd.get(), true, path, wait))
        return;
    RepairCarrier(carrier->fd.get(), path);
}

// The size before the interrupted operation, for a carrier that stays unrepaired.
std::uint64_t SizeBeforeInterruption(int fd, const PendingRecord& record, std::uint64_t size, const std::string& path)
{
    const auto finding = Judge(fd, record, size, path);
    if (!finding)
        return size;
    switch (*finding) {
    case Finding::TruncateToFormer:
        return record.formerSize;
    case Finding::CompleteMove:
        return record.start; // the blocks before the replaced one stay readable
    case Finding::RecordOnly:
        break;
    }
    return size;
}

} // namespace

Result<ReadableCarrier> OpenCarrierForReading(const std::string& path, const LockWait& wait)
{
    auto opened = OpenRegularFile(path, O_RDONLY);
    if (!opened)
        return opened.error();
    ReadableCarrier carrier{std::move(*opened), {}, 0};
    const int fd = carrier.file.fd.get();
    // Shared: never read a block another process is half way through writing.
    if (auto error = carrier.lock.Acquire(fd, false, path, wait); !error)
        return error;
    auto found = FindPendingNote(fd, path);
    if (!found)
        return found.error();
    if (found->state == NoteState::Own) {
        // Its writer is gone: finish its work under an exclusive lock, then look again.
        carrier.lock.Release();
        TryRepairAtPath(path, carrier.file.info, wait);
        if (auto error = carrier.lock.Acquire(fd, false, path, wait); !error)
            return error;
        found = FindPendingNote(fd, path);
        if (!found)
            return found.error();
    }
    int statError = 0;
    const auto size = FileSize(fd, &statError);
    if (!size)
        return Failure(Status::ReadFailed, path, statError);
    carrier.size = found->state == NoteState::Own ? SizeBeforeInterruption(fd, found->record, *size, path) : *size;
    return carrier;
}

} // namespace tavrisk::core::detail
