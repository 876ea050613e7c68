// Extracting a hidden file: one safe name inside the chosen folder, written
// to a temporary file there and renamed into place only once complete.

#include "core/carrier_block_writer.h"
#include "core/carrier_pending.h"
#include "core/carrier_unlocked.h"
#include "core/secure_wipe.h"
#include "core/strong_carrier.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrisk::core {

using namespace detail;

std::string SanitizedFileName(std::string_view storedName)
{
    // Only the text after the last separator (or zero byte) can be a name.
    const auto cut = storedName.find_last_of(std::string_view("/\\\0", 3));
    const std::string_view last = cut == std::string_view::npos ? storedName : storedName.substr(cut + 1);
    if (last.empty() || last == "." || last == "..")
        return "hidden_file";
    return std::string(last);
}

std::string ExtractionPath(const std::string& folder, const UnlockedBlock& block)
{
    const std::string joined = folder.empty() ? SanitizedFileName(block.fileName)
                                              : folder + '/' + SanitizedFileName(block.fileName);
    // Every doubled separator becomes one, scanning from the left.
    std::string path;
    path.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        path += joined[i];
        if (joined[i] == '/' && i + 1 < joined.size() && joined[i + 1] == '/')
            ++i;
    }
    return path;
}

namespace {

// A temporary file in the target folder, removed unless it was put in place.
class TempFile {
public:
    explicit TempFile(int dirFd) : m_dirFd(dirFd) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!m_name.empty())
            ::unlinkat(m_dirFd, m_name.c_str(), 0);
    }
    // 0 or errno.
    int Create()
    {
        static std::atomic<unsigned> counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[64];
            std::snprintf(name, sizeof name, ".tavrisk-%ld-%u.part", static_cast<long>(::getpid()), ++counter);
            const int fd = ::openat(m_dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                m_fd = UniqueFd(fd);
                m_name = name;
                return 0;
            }
            if (errno != EEXIST && errno != EINTR)
                return errno;
        }
        return EEXIST;
    }
    int fd() const { return m_fd.get(); }
    const std::string& name() const { return m_name; }
    void Placed() { m_name.clear(); }
    // Unlink now (after it was hard-linked into place).
    void Remove()
    {
        ::unlinkat(m_dirFd, m_name.c_str(), 0);
        m_name.clear();
    }

private:
    int m_dirFd;
    UniqueFd m_fd;
    std::string m_name;
};

// What is at the target name now, without following a symbolic link.
Error CheckTarget(int dirFd, const std::string& name, const std::string& target,
                  const struct stat& carrier, bool overwrite)
{
    struct stat info {};
    if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return Success();
        return Failure(Status::OpenFailed, target, errno);
    }
    if (S_ISREG(info.st_mode) && info.st_dev == carrier.st_dev && info.st_ino == carrier.st_ino)
        return Failure(Status::SameFile, target);
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return Failure(Status::NotRegularFile, target);
    if (!overwrite)
        return Failure(Status::TargetExists, target);
    return Success();
}

Error CopyContent(int carrierFd, const std::string& carrierPath, const UnlockedBlock& block,
                  int targetFd, const std::string& target)
{
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(block.payloadLength, 1), kChunkSize)));
    WipeOnExit wipeChunk(chunk); // unscrambled content
    const std::uint64_t scrambleBase = block.payloadOffset - (block.location.start + 2);
    for (std::uint64_t done = 0; done < block.payloadLength;) {
        const auto span = std::span(chunk).first(static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk.size(), block.payloadLength - done)));
        if (const int error = ReadExactAt(carrierFd, span, block.payloadOffset + done); error != 0)
            return Failure(Status::ReadFailed, carrierPath, error);
        ScrambleWithPassword(span, block.password, scrambleBase + done);
        if (const int error = WriteAllAt(targetFd, span, done); error != 0)
            return Failure(Status::WriteFailed, target, error);
        done += span.size();
    }
    if (const int error = SyncFile(targetFd); error != 0)
        return Failure(Status::WriteFailed, target, error);
    return Success();
}

// Renames the finished temporary file to name; without overwrite an existing
// name is never replaced (RENAME_NOREPLACE, or a hard link where the file
// system lacks it).
Error PlaceFile(int dirFd, TempFile& temp, const std::string& name, const std::string& target, bool overwrite)
{
    int result = overwrite ? ::renameat(dirFd, temp.name().c_str(), dirFd, name.c_str())
                           : ::renameat2(dirFd, temp.name().c_str(), dirFd, name.c_str(), RENAME_NOREPLACE);
    if (result != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        result = ::linkat(dirFd, temp.name().c_str(), dirFd, name.c_str(), 0);
        if (result == 0) {
            temp.Remove();
            return Success();
        }
    }
    if (result != 0) {
        if (errno == EEXIST)
            return Failure(Status::TargetExists, target);
        if (errno == EISDIR || errno == ENOTEMPTY)
            return Failure(Status::NotRegularFile, target);
        return Failure(Status::WriteFailed, target, errno);
    }
    temp.Placed();
    return Success();
}

} // namespace

Result<std::string> ExtractHiddenFile(const std::string& carrierPath, const UnlockedBlock& block,
                                      const std::string& folder, bool overwrite)
{
    return GuardMemory([&]() -> Result<std::string> {
        if (block.kind != BlockKind::File)
            return Failure(Status::InvalidArgument, carrierPath);
        const std::string name = SanitizedFileName(block.fileName);
        const std::string target = ExtractionPath(folder, block);
        auto dir = OpenFolder(folder.empty() ? std::string(".") : folder);
        if (!dir)
            return dir.error();
        const int dirFd = dir->get();

        auto carrier = OpenCarrierForReading(carrierPath);
        if (!carrier)
            return carrier.error();
        const int carrierFd = carrier->file.fd.get();
        if (auto error = VerifyStillUnlocked(carrierFd, carrier->size, carrierPath, block); !error)
            return error;
        if (auto error = CheckTarget(dirFd, name, target, carrier->file.info, overwrite); !error)
            return error;

        TempFile temp(dirFd);
        if (const int error = temp.Create(); error != 0)
            return Failure(Status::OpenFailed, target, error);
        const auto copied = block.cipher == BlockCipher::Strong
                                ? CopyStrongContent(carrierFd, carrierPath, block, temp.fd(), target)
                                : CopyContent(carrierFd, carrierPath, block, temp.fd(), target);
        if (!copied)
            return copied;
        // The target may have changed while the content was copied.
        if (auto error = CheckTarget(dirFd, name, target, carrier->file.info, overwrite); !error)
            return error;
        if (auto error = PlaceFile(dirFd, temp, name, target, overwrite); !error)
            return error;
        SyncFile(dirFd); // make the new name durable; the data itself is already flushed
        return target;
    });
}

} // namespace tavrisk::core
