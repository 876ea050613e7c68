/*
 * Low-level POSIX helpers for carrier files: an owning descriptor, opening of regular files and
 * folders that refuses kernel pseudo file systems, a shared or exclusive advisory lock polled
 * against a deadline, and positioned read, write, sync and truncate calls that retry on EINTR.
 * Callers open through OpenRegularFile or AdoptRegularFile, lock with FileLock, then read and
 * write at explicit offsets. FileLock keeps only the raw descriptor, so it must be released before
 * the UniqueFd that owns that descriptor closes it.
 */
#include "core/carrier_io.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <sys/file.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace tavrisk::core::detail {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    // The self check keeps a self-move from closing the descriptor it is about to take back.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Ownership passes to the caller; the -1 left behind makes the destructor and a later move
// assignment do nothing.
int UniqueFd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// True when the magic number from statfs matches any kernel-generated file system in the list.
bool IsPseudoFileSystem(long fileSystemMagic)
{
    // Not all of these are in every <linux/magic.h>.
    constexpr long kConfigFs = 0x62656570;
    constexpr long kFuseControl = 0x65735543;
    constexpr long kMessageQueue = 0x19800202;
    constexpr long kPseudo[] = {
        PROC_SUPER_MAGIC, SYSFS_MAGIC,      DEBUGFS_MAGIC,      TRACEFS_MAGIC,       SECURITYFS_MAGIC,
        SELINUX_MAGIC,    SMACK_MAGIC,      CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,
        PSTOREFS_MAGIC,   EFIVARFS_MAGIC,   BINFMTFS_MAGIC,     NSFS_MAGIC,          DEVPTS_SUPER_MAGIC,
        kConfigFs,        kFuseControl,     kMessageQueue,
    };
    // f_type is a signed word on some architectures: compare its low 32 bits.
    const auto type = static_cast<std::uint32_t>(fileSystemMagic);
    return std::any_of(std::begin(kPseudo), std::end(kPseudo),
                       [type](long magic) { return static_cast<std::uint32_t>(magic) == type; });
}

namespace {

// 0, or the status that refuses the file system path (or fd) lies on.
Status PseudoCheck(const std::string& path, int fd)
{
    struct statfs info {};
    // With a descriptor, the object actually opened is checked rather than whatever the path names
    // now.
    const int result = fd >= 0 ? ::fstatfs(fd, &info) : ::statfs(path.c_str(), &info);
    if (result == 0 && IsPseudoFileSystem(static_cast<long>(info.f_type)))
        return Status::PseudoFileSystem;
    return Status::Ok;
}

} // namespace

// The type is checked twice: once by path before opening and once on the descriptor after, so a
// swap between stat and open is caught by the second check.
Result<OpenedFile> OpenRegularFile(const std::string& path, int flags)
{
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return Failure(Status::OpenFailed, path, errno);
    if (!S_ISREG(before.st_mode))
        return Failure(Status::NotRegularFile, path);
    // Examined before the open, so not even opening touches a kernel file.
    if (const Status refused = PseudoCheck(path, -1); refused != Status::Ok)
        return Failure(refused, path);
    // O_NONBLOCK: should the path be swapped for a FIFO after the stat, open
    // must still not hang; the fstat below then refuses it.
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Failure(Status::OpenFailed, path, errno);
    // From here the descriptor is owned by opened, so each early return below closes it.
    OpenedFile opened{UniqueFd(fd), {}};
    if (::fstat(fd, &opened.info) != 0)
        return Failure(Status::OpenFailed, path, errno);
    if (!S_ISREG(opened.info.st_mode))
        return Failure(Status::NotRegularFile, path);
    if (const Status refused = PseudoCheck(path, fd); refused != Status::Ok)
        return Failure(refused, path);
    // Non-blocking mode was only needed for the open; later reads and writes must block normally.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return Failure(Status::OpenFailed, path, errno);
    return opened;
}

// Duplicates the caller's descriptor with close-on-exec, so the caller still owns and must close
// its own; name appears only in errors, since the pseudo check uses the duplicate.
Result<OpenedFile> AdoptRegularFile(int fd, const std::string& name)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return Failure(Status::OpenFailed, name, errno);
    OpenedFile opened{UniqueFd(own), {}};
    if (::fstat(own, &opened.info) != 0)
        return Failure(Status::OpenFailed, name, errno);
    if (!S_ISREG(opened.info.st_mode))
        return Failure(Status::NotRegularFile, name);
    if (const Status refused = PseudoCheck(name, own); refused != Status::Ok)
        return Failure(refused, name);
    return opened;
}

Result<UniqueFd> OpenFolder(const std::string& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int openError = errno;
        // ENOTDIR also comes from a file used as a folder further up the path.
        struct stat info {};
        // ENOTDIR alone cannot tell a file at the end of the path from one in the middle, so stat
        // decides which failure to report.
        if (openError == ENOTDIR && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            return Failure(Status::NotAFolder, path);
        return Failure(Status::OpenFailed, path, openError);
    }
    UniqueFd folder(fd);
    if (const Status refused = PseudoCheck(path, fd); refused != Status::Ok)
        return Failure(refused, path);
    return folder;
}

FileLock::~FileLock()
{
    Release();
}

// Safe to call repeatedly, and the destructor calls it again.
void FileLock::Release()
{
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
    m_fd = -1;
}

// The deadline is set at the first refusal, so the limit counts from there. A zero limit fails
// with Busy immediately and skips onWaiting, which is called at most once. Pauses run 5, 10, 20,
// 40, 80, then 100 ms, and each is cut to the time left.
Error FileLock::Acquire(int fd, bool exclusive, const std::string& path, const LockWait& wait)
{
    using Clock = std::chrono::steady_clock;
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    // Polled rather than blocked in flock, so the wait ends on time without a
    // timer signal; the pause grows from 5 ms to 100 ms.
    auto pause = std::chrono::milliseconds(5);
    std::optional<Clock::time_point> deadline;
    for (;;) {
        if (::flock(fd, operation) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Failure(Status::OpenFailed, path, errno);
        const auto now = Clock::now();
        if (!deadline) {
            deadline = now + wait.limit;
            if (wait.limit.count() > 0 && wait.onWaiting)
                wait.onWaiting(path);
        }
        if (now >= *deadline)
            return Failure(Status::Busy, path, EWOULDBLOCK);
        // The cast to the clock's duration lets min compare milliseconds with the remaining time.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, *deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
    m_fd = fd;
    return Success();
}

// On error, got still reports the bytes read before it. End of file returns 0 with a short count,
// and callers that need every byte use ReadExactAt.
int ReadAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t* got)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = ::pread(fd, buffer.data() + done, buffer.size() - done,
                                      static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            *got = done;
            return errno;
        }
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    *got = done;
    return 0;
}

int ReadExactAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset)
{
    std::size_t got = 0;
    const int error = ReadAt(fd, buffer, offset, &got);
    if (error != 0)
        return error;
    return got == buffer.size() ? 0 : EIO; // the file ended early: it shrank under us
}

// A pwrite returning 0 becomes EIO, so the loop cannot spin forever without progress.
int WriteAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (count == 0)
            return EIO;
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

int SyncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Retries until ftruncate succeeds or fails with something other than EINTR.
int TruncateFile(int fd, std::uint64_t length)
{
    while (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// On failure, error receives errno and nullopt is returned; on success it is set to 0.
std::optional<std::uint64_t> FileSize(int fd, int* error)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = errno;
        return std::nullopt;
    }
    *error = 0;
    return static_cast<std::uint64_t>(info.st_size);
}

Result<std::optional<BlockLocation>> ReadLastBlockLocation(int fd, std::uint64_t size, const std::string& path)
{
    // A file shorter than a trailer holds no block: this is an empty result, not an error.
    if (size < kTrailerSize)
        return std::optional<BlockLocation>{};
    std::uint8_t trailer[kTrailerSize];
    if (const int error = ReadExactAt(fd, trailer, size - kTrailerSize); error != 0)
        return Failure(Status::ReadFailed, path, error);
    // The trailer is read from the last kTrailerSize bytes, and LocateBlockFromTrailer checks it
    // against the size.
    return LocateBlockFromTrailer(trailer, size);
}

// By default SIGXFSZ kills the process when a write passes the file size limit; while it is
// ignored, the write fails with EFBIG and is reported as an error. The check runs once per
// process.
void IgnoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Leave a handler that the program installed itself in place.
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
    });
}

} // namespace tavrisk::core::detail
