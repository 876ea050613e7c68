// Extracting a hidden file (one safe name inside the chosen folder) or
// writing the hidden content to a file the caller names: written to a file
// without a name there and linked into place only once complete.

#include "core/carrier_extract.h"

#include "core/carrier_block_writer.h"
#include "core/carrier_content.h"
#include "core/carrier_pending.h"
#include "core/carrier_unlocked.h"
#include "core/strong_pipeline.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrisk::core {

using namespace detail;

std::string SanitizedFileName(std::string_view storedName)
{
    // Only the text after the last separator (or zero byte) can be a name.
    const auto cut = storedName.find_last_of(std::string_view("/\\\0", 3));
    const std::string_view last = cut == std::string_view::npos ? storedName : storedName.substr(cut + 1);
    if (last.empty() || last == "." || last == "..")
        return "hidden_file";
    std::string name(last);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '_';
    }
    return name;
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

bool Stopped(const OperationContext* context)
{
    return context && context->ShouldStop();
}

// 0666 less the umask, for a file made under a temporary name; where the
// umask cannot be read, the owner keeps the file to himself.
mode_t NewFileMode()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 0600;
    char line[256];
    unsigned umask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
        found = std::sscanf(line, "Umask: %o", &umask) == 1;
    std::fclose(status);
    return found ? static_cast<mode_t>(0666 & ~umask) : 0600;
}

// The extracted content until it is complete: a file without a name, or
// where the file system cannot make one, a file under a temporary name. Only
// its owner may read it until it is placed with a new file's permissions.
class OutputFile {
public:
    explicit OutputFile(int dirFd) : m_dirFd(dirFd) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (!m_tempName.empty())
            ::unlinkat(m_dirFd, m_tempName.c_str(), 0);
    }

    // 0 or errno.
    int Create(PendingOutput preferred)
    {
        if (preferred == PendingOutput::Unnamed) {
            const int error = CreateUnnamed();
            // EISDIR and EINVAL: a kernel or a file system without O_TMPFILE.
            if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
                return error;
        }
        return CreateNamed();
    }
    int fd() const { return m_fd.get(); }

    // Puts the complete, flushed file in place under name.
    Error Place(const std::string& name, const std::string& target, bool overwrite)
    {
        if (::fchmod(m_fd.get(), m_finalMode) != 0)
            return Failure(Status::WriteFailed, target, errno);
        if (m_unnamed && !overwrite) {
            // Linking never replaces a name that exists.
            if (const int error = LinkAs(name); error != 0)
                return error == EEXIST ? Failure(Status::TargetExists, target)
                                       : Failure(Status::WriteFailed, target, error);
            return Success();
        }
        if (m_unnamed) {
            // A complete file under a temporary name for the instant before it replaces the target.
            if (const int error = LinkUnderTemporaryName(); error != 0)
                return Failure(Status::WriteFailed, target, error);
        }
        return RenameIntoPlace(name, target, overwrite);
    }

private:
    int CreateUnnamed()
    {
        // Made with 0666 so the umask and a default ACL decide the final
        // permissions, then closed to others until the content is complete.
        int fd;
        do {
            fd = ::openat(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return errno;
        m_fd = UniqueFd(fd);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || ::fchmod(fd, 0600) != 0)
            return errno;
        m_finalMode = info.st_mode & 07777;
        m_unnamed = true;
        return 0;
    }

    int CreateNamed()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TemporaryName();
            const int fd = ::openat(m_dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                m_fd = UniqueFd(fd);
                m_tempName = name;
                m_finalMode = NewFileMode();
                return 0;
            }
            if (errno != EEXIST && errno != EINTR)
                return errno;
        }
        return EEXIST;
    }

    static std::string TemporaryName()
    {
        static std::atomic<unsigned> counter = 0;
        char name[64];
        std::snprintf(name, sizeof name, ".tavrisk-%ld-%u.part", static_cast<long>(::getpid()), ++counter);
        return name;
    }

    // Gives the unnamed file a name in the folder; 0 or errno (EEXIST when taken).
    int LinkAs(const std::string& name)
    {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd.get());
        if (::linkat(AT_FDCWD, self, m_dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        const int error = errno;
        // Without /proc, only a privileged process may link by descriptor.
        if (error == ENOENT && ::linkat(m_fd.get(), "", m_dirFd, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        return error;
    }

    int LinkUnderTemporaryName()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = TemporaryName();
            const int error = LinkAs(name);
            if (error == 0) {
                m_tempName = name;
                return 0;
            }
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

    // Renames the temporary name to name; without overwrite an existing name
    // is never replaced (RENAME_NOREPLACE, or a hard link where the file
    // system lacks it).
    Error RenameIntoPlace(const std::string& name, const std::string& target, bool overwrite)
    {
        const char* temp = m_tempName.c_str();
        int result = overwrite ? ::renameat(m_dirFd, temp, m_dirFd, name.c_str())
                               : ::renameat2(m_dirFd, temp, m_dirFd, name.c_str(), RENAME_NOREPLACE);
        if (result != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            result = ::linkat(m_dirFd, temp, m_dirFd, name.c_str(), 0);
            if (result == 0)
                return Success(); // the destructor unlinks the temporary name
        }
        if (result != 0) {
            if (errno == EEXIST)
                return Failure(Status::TargetExists, target);
            if (errno == EISDIR || errno == ENOTEMPTY)
                return Failure(Status::NotRegularFile, target);
            return Failure(Status::WriteFailed, target, errno);
        }
        m_tempName.clear();
        return Success();
    }

    int m_dirFd;
    UniqueFd m_fd;
    bool m_unnamed = false;
    mode_t m_finalMode = 0600;
    std::string m_tempName; // removed by the destructor unless renamed into place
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

// Writes the content to targetFd from offset 0 and flushes it; checks for a
// stop request between pieces and reports progress.
Error WriteContent(int carrierFd, const std::string& carrierPath, const UnlockedBlock& block, int targetFd,
                   const std::string& target, OperationContext* context)
{
    std::uint64_t written = 0;
    auto error = ForEachContentPiece(carrierFd, carrierPath, block, [&](std::span<const std::uint8_t> piece) {
        if (Stopped(context))
            return Failure(Status::Cancelled, target);
        if (const int writeError = WriteAllAt(targetFd, piece, written); writeError != 0)
            return Failure(Status::WriteFailed, target, writeError);
        StartWriteback(targetFd, written, piece.size());
        written += piece.size();
        if (context)
            context->Report(written, block.payloadLength);
        return Success();
    });
    if (!error)
        return error;
    if (const int syncError = SyncFile(targetFd); syncError != 0)
        return Failure(Status::WriteFailed, target, syncError);
    return Success();
}

// The content of block into folder under name (target is how both are shown).
Result<std::string> WriteInto(PendingOutput output, const std::string& carrierPath, const UnlockedBlock& block,
                              const std::string& folder, const std::string& name, const std::string& target,
                              bool overwrite, const LockWait& lockWait, OperationContext* context)
{
    auto dir = OpenFolder(folder.empty() ? std::string(".") : folder);
    if (!dir)
        return dir.error();
    const int dirFd = dir->get();

    auto carrier = OpenStillUnlocked(carrierPath, block, lockWait);
    if (!carrier)
        return carrier.error();
    const int carrierFd = carrier->file.fd.get();
    if (auto error = CheckTarget(dirFd, name, target, carrier->file.info, overwrite); !error)
        return error;

    OutputFile out(dirFd);
    if (const int error = out.Create(output); error != 0)
        return Failure(Status::OpenFailed, target, error);
    if (auto error = WriteContent(carrierFd, carrierPath, block, out.fd(), target, context); !error)
        return error;
    if (Stopped(context))
        return Failure(Status::Cancelled, target);
    // The target may have changed while the content was copied.
    if (auto error = CheckTarget(dirFd, name, target, carrier->file.info, overwrite); !error)
        return error;
    if (auto error = out.Place(name, target, overwrite); !error)
        return error;
    SyncFile(dirFd); // make the new name durable; the data itself is already flushed
    return target;
}

} // namespace

namespace detail {

Result<std::string> ExtractHiddenFileVia(PendingOutput output, const std::string& carrierPath,
                                         const UnlockedBlock& block, const std::string& folder, bool overwrite,
                                         const LockWait& lockWait, OperationContext* context)
{
    return GuardMemory([&]() -> Result<std::string> {
        if (block.kind != BlockKind::File)
            return Failure(Status::InvalidArgument, carrierPath);
        return WriteInto(output, carrierPath, block, folder, SanitizedFileName(block.fileName),
                         ExtractionPath(folder, block), overwrite, lockWait, context);
    });
}

} // namespace detail

Result<std::string> ExtractHiddenFile(const std::string& carrierPath, const UnlockedBlock& block,
                                      const std::string& folder, bool overwrite, const LockWait& lockWait,
                                      OperationContext* context)
{
    return ExtractHiddenFileVia(PendingOutput::Unnamed, carrierPath, block, folder, overwrite, lockWait, context);
}

Result<std::string> WriteHiddenContent(const std::string& carrierPath, const UnlockedBlock& block,
                                       const std::string& targetPath, bool overwrite, const LockWait& lockWait,
                                       OperationContext* context)
{
    return GuardMemory([&]() -> Result<std::string> {
        const auto cut = targetPath.rfind('/');
        const std::string name = cut == std::string::npos ? targetPath : targetPath.substr(cut + 1);
        if (name.empty() || name == "." || name == "..")
            return Failure(Status::NotRegularFile, targetPath);
        const std::string folder = cut == std::string::npos ? std::string() : cut == 0 ? std::string("/")
                                                                                        : targetPath.substr(0, cut);
        return WriteInto(PendingOutput::Unnamed, carrierPath, block, folder, name, targetPath, overwrite, lockWait,
                         context);
    });
}

} // namespace tavrisk::core
