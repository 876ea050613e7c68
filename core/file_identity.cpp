/*
 * Fills a FileIdentity for an open descriptor. statx supplies the device, inode, modification and
 * change times, plus a birth time where the file system reports one. On kernels without statx the
 * code falls back to fstat, which leaves birth empty. The two TimeOf overloads convert each call's
 * timestamps into FileTime.
 */
#include "core/file_identity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tavrisk::core::detail {

namespace {

FileTime TimeOf(const struct statx_timestamp& time)
{
    return {time.tv_sec, time.tv_nsec};
}

FileTime TimeOf(const struct timespec& time)
{
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

} // namespace

int ReadFileIdentity(int fd, FileIdentity* identity)
{
    struct statx info {};
    // The empty path with AT_EMPTY_PATH makes statx describe fd itself. AT_STATX_SYNC_AS_STAT asks
    // for the same freshness as stat.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) == 0) {
        identity->deviceMajor = info.stx_dev_major;
        identity->deviceMinor = info.stx_dev_minor;
        identity->inode = info.stx_ino;
        // Cleared first so that a reused identity never keeps an earlier birth time when this file
        // reports none.
        identity->birth.reset();
        if (info.stx_mask & STATX_BTIME)
            identity->birth = TimeOf(info.stx_btime);
        identity->modified = TimeOf(info.stx_mtime);
        identity->changed = TimeOf(info.stx_ctime);
        return 0;
    }
    // Only a missing statx leads to fstat; any other errno is returned as it is.
    if (errno != ENOSYS)
        return errno;
    // Kernels before statx: no birth time.
    struct stat plain {};
    if (::fstat(fd, &plain) != 0)
        return errno;
    identity->deviceMajor = major(plain.st_dev);
    identity->deviceMinor = minor(plain.st_dev);
    identity->inode = plain.st_ino;
    identity->birth.reset();
    identity->modified = TimeOf(plain.st_mtim);
    identity->changed = TimeOf(plain.st_ctim);
    return 0;
}

} // namespace tavrisk::core::detail
