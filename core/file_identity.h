#pragma once
// Internal: what tells one file from another, and a file from a copy of it.
// Copying tools (cp -a, tar, rsync) keep a file's content, its extended
// attributes and its modification time, but the copy gets its own inode and
// birth time, and its change time is when the copy was made.

#include <compare>
#include <cstdint>
#include <optional>

namespace tavrisk::core::detail {

struct FileTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    auto operator<=>(const FileTime&) const = default;
};

struct FileIdentity {
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    std::optional<FileTime> birth; // where the file system keeps one
    FileTime modified;             // mtime
    FileTime changed;              // ctime
};

// The identity of an open file; 0 or errno.
int ReadFileIdentity(int fd, FileIdentity* identity);

} // namespace tavrisk::core::detail
