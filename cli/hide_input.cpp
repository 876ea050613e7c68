#include "cli/hide_input.h"

#include "cli/command_line.h"
#include "cli/messages.h"
#include "core/block_format.h"
#include "core/carrier_io.h"
#include "core/secure_wipe.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace tavrisk::cli {

namespace {

// More than any block can hold: reading stops past it.
constexpr std::uint64_t kLongestContent = static_cast<std::uint64_t>(core::kMaxLengthWord);

// Reads fd to its end into text. errno-style failures carry name.
core::Result<std::string> ReadAllText(int fd, const std::string& name)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return core::Failure(core::Status::ReadFailed, name, errno);
        }
        if (got == 0)
            return text;
        if (text.size() + static_cast<std::uint64_t>(got) > kLongestContent)
            return core::Failure(core::Status::PayloadTooLarge, name);
        try {
            text.append(buffer, static_cast<std::size_t>(got));
        } catch (const std::bad_alloc&) {
            return core::Failure(core::Status::OutOfMemory, name);
        }
    }
}

bool IsUnreadRegularFile(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::lseek(fd, 0, SEEK_CUR) == 0;
}

// A file without a name in folder, or where the file system makes none, one
// whose name is gone at once. -1 with errno on failure.
int CreateNamelessFile(const std::string& folder)
{
    int fd;
    do {
        // O_EXCL: this file can never be given a name.
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/tavrisk-stdin-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

// Copies standard input to fd; errors name standard input or folder.
core::Error CopyStandardInput(int fd, const std::string& folder)
{
    std::vector<std::uint8_t> buffer(core::detail::kChunkSize);
    const core::detail::WipeOnExit wipeBuffer(buffer); // the data to hide, in the clear
    const std::string input(kStandardInputName);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return core::Failure(core::Status::ReadFailed, input, errno);
        }
        if (got == 0)
            return core::Success();
        total += static_cast<std::uint64_t>(got);
        if (total > kLongestContent)
            return core::Failure(core::Status::PayloadTooLarge, input);
        const auto piece = std::span(buffer).first(static_cast<std::size_t>(got));
        if (const int error = core::detail::WriteAllAt(fd, piece, total - piece.size()); error != 0)
            return core::Failure(core::Status::WriteFailed, folder, error);
    }
}

} // namespace

core::Result<std::string> ReadTextSource(const std::string& path)
{
    if (path == kStandardStream)
        return ReadAllText(STDIN_FILENO, std::string(kStandardInputName));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return core::Failure(core::Status::OpenFailed, path, errno);
    const core::detail::UniqueFd closer(fd);
    // A kernel file (proc, sysfs, ...) is no text of the user's; a pipe is.
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) == 0 && core::detail::IsPseudoFileSystem(static_cast<long>(fileSystem.f_type)))
        return core::Failure(core::Status::PseudoFileSystem, path);
    return ReadAllText(fd, path);
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

FileFromStandardInput::FileFromStandardInput(FileFromStandardInput&& other) noexcept
    : m_fd(other.m_fd), m_owned(other.m_owned)
{
    other.m_fd = -1;
    other.m_owned = false;
}

FileFromStandardInput::~FileFromStandardInput()
{
    if (m_owned)
        ::close(m_fd);
}

core::Result<FileFromStandardInput> OpenStandardInputAsFile()
{
    FileFromStandardInput file;
    if (IsUnreadRegularFile(STDIN_FILENO)) {
        file.m_fd = STDIN_FILENO;
        return file;
    }
    const std::string folder = TemporaryFolder();
    const int fd = CreateNamelessFile(folder);
    if (fd < 0)
        return core::Failure(core::Status::OpenFailed, folder, errno);
    file.m_fd = fd;
    file.m_owned = true;
    if (core::Error error = CopyStandardInput(fd, folder); !error)
        return error;
    return file;
}

} // namespace tavrisk::cli
