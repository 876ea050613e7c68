#include "core/carrier_pending.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/xattr.h>
#include <vector>

namespace tavrisk::core::detail {

namespace {

bool NoAttributesHere(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

bool ReadNumber(std::string_view& text, std::uint64_t* value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (ec != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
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

// True when the complete new block of a replacement still waits at its copy.
bool CopyIsIntact(int fd, const PendingRecord& record)
{
    std::uint8_t trailer[kTrailerSize];
    if (ReadExactAt(fd, trailer, record.copyAt + record.newLength - kTrailerSize) != 0)
        return false;
    const auto located = LocateBlockFromTrailer(trailer, record.newLength);
    return located && located->start == 0;
}

enum class Finding { TruncateToFormer, CompleteMove, RecordOnly };

Finding Judge(int fd, const PendingRecord& record, std::uint64_t size)
{
    if (record.kind == PendingRecord::Kind::Append) {
        if (size == record.formerSize)
            return Finding::RecordOnly;
        return size > record.formerSize && size <= record.limit ? Finding::TruncateToFormer
                                                                : Finding::RecordOnly;
    }
    if (size == record.start + record.newLength)
        return Finding::RecordOnly; // the move was completed and cut to size
    if (size == record.copyAt + record.newLength && CopyIsIntact(fd, record))
        return Finding::CompleteMove;
    return Finding::RecordOnly;
}

} // namespace

std::string FormatPendingRecord(const PendingRecord& record)
{
    if (record.kind == PendingRecord::Kind::Append)
        return "append " + std::to_string(record.formerSize) + ' ' + std::to_string(record.limit);
    return "replace " + std::to_string(record.start) + ' ' + std::to_string(record.formerSize) + ' '
           + std::to_string(record.copyAt) + ' ' + std::to_string(record.newLength);
}

std::optional<PendingRecord> ParsePendingRecord(std::string_view text)
{
    PendingRecord record;
    constexpr std::uint64_t kMaxOffset = std::uint64_t{1} << 62; // far beyond any file, no overflow below
    if (text.starts_with("append ")) {
        text.remove_prefix(7);
        record.kind = PendingRecord::Kind::Append;
        if (!ReadNumber(text, &record.formerSize) || !ReadNumber(text, &record.limit) || !text.empty())
            return std::nullopt;
        if (record.limit > kMaxOffset || record.formerSize >= record.limit)
            return std::nullopt;
        return record;
    }
    if (text.starts_with("replace ")) {
        text.remove_prefix(8);
        record.kind = PendingRecord::Kind::Replace;
        if (!ReadNumber(text, &record.start) || !ReadNumber(text, &record.formerSize)
            || !ReadNumber(text, &record.copyAt) || !ReadNumber(text, &record.newLength) || !text.empty())
            return std::nullopt;
        if (record.copyAt > kMaxOffset || record.newLength > kMaxOffset
            || record.newLength < kMinBlockLength || record.start + kMinBlockLength > record.formerSize
            || record.copyAt < record.formerSize || record.copyAt < record.start + record.newLength)
            return std::nullopt;
        return record;
    }
    return std::nullopt;
}

Error PendingNote::Begin(const PendingRecord& record)
{
    const std::string value = FormatPendingRecord(record);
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
    const std::string value = FormatPendingRecord(record);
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

Result<std::optional<PendingRecord>> ReadPendingRecord(int fd, const std::string& path, bool* foreign)
{
    if (foreign)
        *foreign = false;
    char value[128];
    const ssize_t size = ::fgetxattr(fd, kPendingAttribute, value, sizeof value);
    if (size < 0) {
        if (errno == ENODATA || NoAttributesHere(errno))
            return std::optional<PendingRecord>{};
        if (errno != ERANGE) // too long to be ours
            return Failure(Status::ReadFailed, path, errno);
        if (foreign)
            *foreign = true;
        return std::optional<PendingRecord>{};
    }
    auto record = ParsePendingRecord(std::string_view(value, static_cast<std::size_t>(size)));
    if (!record && foreign)
        *foreign = true;
    return record;
}

Error RepairCarrier(int fd, const std::string& path)
{
    bool foreign = false;
    auto found = ReadPendingRecord(fd, path, &foreign);
    if (!found)
        return found.error();
    if (!*found) {
        if (foreign) {
            if (const int error = RemoveRecord(fd); error != 0)
                return Failure(Status::WriteFailed, path, error);
        }
        return Success();
    }
    const PendingRecord record = **found;
    int statError = 0;
    const auto size = FileSize(fd, &statError);
    if (!size)
        return Failure(Status::ReadFailed, path, statError);
    auto writeFailed = [&](int error) { return Failure(Status::WriteFailed, path, error); };
    switch (Judge(fd, record, *size)) {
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
void TryRepairAtPath(const std::string& path, const struct stat& expected)
{
    auto carrier = OpenRegularFile(path, O_RDWR);
    if (!carrier || carrier->info.st_dev != expected.st_dev || carrier->info.st_ino != expected.st_ino)
        return;
    IgnoreFileSizeSignal();
    FileLock lock;
    if (lock.Acquire(carrier->fd.get(), true) != 0)
        return;
    RepairCarrier(carrier->fd.get(), path);
}

// The size before the interrupted operation, for a carrier that stays unrepaired.
std::uint64_t SizeBeforeInterruption(int fd, const PendingRecord& record, std::uint64_t size)
{
    switch (Judge(fd, record, size)) {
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

Result<ReadableCarrier> OpenCarrierForReading(const std::string& path)
{
    auto opened = OpenRegularFile(path, O_RDONLY);
    if (!opened)
        return opened.error();
    ReadableCarrier carrier{std::move(*opened), {}, 0};
    const int fd = carrier.file.fd.get();
    // Shared: never read a block another process is half way through writing.
    if (const int error = carrier.lock.Acquire(fd, false); error != 0)
        return Failure(Status::ReadFailed, path, error);
    auto found = ReadPendingRecord(fd, path);
    if (!found)
        return found.error();
    if (*found) {
        // Its writer is gone: finish its work under an exclusive lock, then look again.
        carrier.lock.Release();
        TryRepairAtPath(path, carrier.file.info);
        if (const int error = carrier.lock.Acquire(fd, false); error != 0)
            return Failure(Status::ReadFailed, path, error);
        found = ReadPendingRecord(fd, path);
        if (!found)
            return found.error();
    }
    int statError = 0;
    const auto size = FileSize(fd, &statError);
    if (!size)
        return Failure(Status::ReadFailed, path, statError);
    carrier.size = *found ? SizeBeforeInterruption(fd, **found, *size) : *size;
    return carrier;
}

} // namespace tavrisk::core::detail
