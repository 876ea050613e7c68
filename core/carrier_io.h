#pragma once
// Internal POSIX helpers of the carrier operations: owned descriptors, full
// reads and writes that survive EINTR and short counts, the advisory lock,
// and opening a path only when it is a regular file. Not part of the API.

#include "core/block_format.h"
#include "core/lock_wait.h"
#include "core/result.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrisk::core::detail {

inline constexpr std::size_t kChunkSize = std::size_t{1} << 20; // 1 MiB per system call

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    int release();
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// An open regular file and what fstat said about it when it was opened.
struct OpenedFile {
    UniqueFd fd;
    struct stat info {};
};

// True for the kernel's pseudo file systems (proc, sysfs, debugfs, ...):
// their "regular files" are kernel settings and reports, never pictures or
// documents, and writing to one changes the system.
bool IsPseudoFileSystem(long fileSystemMagic);

// Opens path with flags (O_RDONLY, O_WRONLY or O_RDWR) only if it is a regular
// file. The path is examined first and opened non-blocking, so a FIFO or a
// device is refused (NotRegularFile), and a file of a pseudo file system
// (PseudoFileSystem), before anything is read or written.
Result<OpenedFile> OpenRegularFile(const std::string& path, int flags);

// The same for a file someone else opened: a descriptor of our own on it
// (fd stays open), refused unless it is a regular file outside the pseudo file
// systems; errors carry name.
Result<OpenedFile> AdoptRegularFile(int fd, const std::string& name);

// Opens the folder itself (never a symbolic link's target file). A path that
// exists but is no folder is NotAFolder; a folder of a pseudo file system is
// PseudoFileSystem.
Result<UniqueFd> OpenFolder(const std::string& path);

// flock held for the guard's lifetime; exclusive while modifying, shared while reading.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock& operator=(FileLock&&) = delete;
    ~FileLock();
    // Takes the lock, waiting as wait says while another holder has it:
    // Busy (osError EWOULDBLOCK) once the wait is over, OpenFailed with path
    // for any other failure.
    Error Acquire(int fd, bool exclusive, const std::string& path, const LockWait& wait);
    // Gives the lock up before the guard ends.
    void Release();

private:
    int m_fd = -1;
};

// 0 on success, else errno; *got tells how much arrived (less than asked
// when the file ends first, which is not an error here).
int ReadAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t* got);
// All bytes or errno (0 on success).
int ReadExactAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset);
int WriteAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset);
int SyncFile(int fd);
int TruncateFile(int fd, std::uint64_t length);
// Current size from fstat, or errno in *error.
std::optional<std::uint64_t> FileSize(int fd, int* error);

// The last block of the open carrier of the given size, from its trailer only.
// Read errors come back as ReadFailed with path.
Result<std::optional<BlockLocation>> ReadLastBlockLocation(int fd, std::uint64_t size, const std::string& path);

// Ignore SIGXFSZ (once per process) so a write past the file-size limit fails
// with EFBIG and can be rolled back, instead of killing the process.
void IgnoreFileSizeSignal();

} // namespace tavrisk::core::detail
