#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/password_input.h"

#include "core/block_format.h"
#include "core/carrier_io.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tavrisk::cli {

namespace {

PasswordUse ChoiceRule(const CommandLine& commandLine)
{
    return commandLine.strong ? PasswordUse::ChooseStrong : PasswordUse::Choose;
}

core::BlockCipher CipherOf(const CommandLine& commandLine)
{
    return commandLine.strong ? core::BlockCipher::Strong : core::BlockCipher::Legacy;
}

// The whole content of a --text-file, or the error naming it. Reading stops
// once the text is longer than any block can hold, so an endless source such
// as /dev/zero is refused instead of filling memory.
core::Result<std::string> ReadTextFile(const std::string& path)
{
    constexpr std::uint64_t kLongestText = static_cast<std::uint64_t>(core::kMaxLengthWord);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return core::Failure(core::Status::OpenFailed, path, errno);
    // A kernel file (proc, sysfs, ...) is no text of the user's; a pipe is.
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) == 0 && core::detail::IsPseudoFileSystem(static_cast<long>(fileSystem.f_type))) {
        ::close(fd);
        return core::Failure(core::Status::PseudoFileSystem, path);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int readErrno = errno;
            ::close(fd);
            return core::Failure(core::Status::ReadFailed, path, readErrno);
        }
        if (got == 0)
            break;
        if (text.size() + static_cast<std::uint64_t>(got) > kLongestText) {
            ::close(fd);
            return core::Failure(core::Status::PayloadTooLarge, path);
        }
        try {
            text.append(buffer, static_cast<std::size_t>(got));
        } catch (const std::bad_alloc&) {
            ::close(fd);
            return core::Failure(core::Status::OutOfMemory, path);
        }
    }
    ::close(fd);
    return text;
}

int Succeeded()
{
    if (!PrintMessage(kHideSucceeded))
        return OutputFailed(errno);
    return kExitSuccess;
}

int HideText(const CommandLine& commandLine, const std::string& text)
{
    // Text travels byte for byte: no trimming, so what comes back is what went in.
    if (text.empty())
        return UsageError("Nothing to hide: the text is empty");
    if (text.find('\0') != std::string::npos)
        return UsageError("The text contains a zero byte; hide it as a file with --file instead");

    PasswordOutcome password = ObtainPassword(commandLine.passwordStdin, ChoiceRule(commandLine));
    if (!password.password) {
        PrintError(password.problem);
        return password.exitCode;
    }
    if (core::Error error = core::HideText(commandLine.carrier, *password.password, text, CipherOf(commandLine),
                                           LockWaitFor(commandLine));
        !error)
        return Fail(error);
    return Succeeded();
}

int HideFile(const CommandLine& commandLine, const std::string& filePath)
{
    if (filePath.empty())
        return UsageError("--file needs the path of the file to hide");
    // The stored name is taken from the path, so a bare name must become a full path.
    auto absolute = AbsolutePath(filePath);
    if (!absolute)
        return Fail(core::Failure(core::Status::OpenFailed, filePath, errno));

    PasswordOutcome password = ObtainPassword(commandLine.passwordStdin, ChoiceRule(commandLine));
    if (!password.password) {
        PrintError(password.problem);
        return password.exitCode;
    }
    if (core::Error error = core::HideFile(commandLine.carrier, *password.password, *absolute, CipherOf(commandLine),
                                           LockWaitFor(commandLine));
        !error)
        return Fail(error);
    return Succeeded();
}

} // namespace

int RunHide(const CommandLine& commandLine)
{
    if (commandLine.file)
        return HideFile(commandLine, *commandLine.file);
    if (commandLine.textFile) {
        auto text = ReadTextFile(*commandLine.textFile);
        if (!text)
            return Fail(text.error());
        return HideText(commandLine, *text);
    }
    return HideText(commandLine, commandLine.text.value_or(std::string()));
}

} // namespace tavrisk::cli
