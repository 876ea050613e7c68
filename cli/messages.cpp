#include "cli/messages.h"

#include "cli/terminal_text.h"

#include <cstdio>
#include <cstring>

namespace tavrisk::cli {

namespace {

std::string Reason(int osError)
{
    return osError != 0 ? std::string(": ") + std::strerror(osError) : std::string();
}

} // namespace

std::string QuotedPath(const std::string& path)
{
    return "'" + EscapeControls(path) + "'";
}

std::string WaitingForLockMessage(const std::string& carrierPath, double seconds)
{
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return QuotedPath(carrierPath) + " is in use by another program; waiting up to " + limit +
           " seconds for it to finish...";
}

std::string RemovedMessage(const std::string& carrierPath)
{
    return "Done!! All hidden text or file has been removed from " + carrierPath;
}

std::string DescribeError(const core::Error& error)
{
    using core::Status;
    const std::string path = QuotedPath(error.path);
    switch (error.status) {
    case Status::Ok:
        return "Done.";
    case Status::NoHiddenData:
    case Status::WrongPassword:
        return std::string(kInvalidPasswordOrNoData);
    case Status::OpenFailed:
        return "Cannot open " + path + Reason(error.osError);
    case Status::ReadFailed:
        return "Cannot read " + path + Reason(error.osError);
    case Status::WriteFailed:
        return "Cannot write " + path + Reason(error.osError) + "; nothing was changed";
    case Status::NotRegularFile:
        return path + " is not a regular file";
    case Status::SameFile:
        return path + " is the carrier itself; choose another folder";
    case Status::TargetExists:
        return "File " + path + " exists. Use --overwrite to replace it";
    case Status::PayloadTooLarge:
        return "Too large to hide" + (error.path.empty() ? std::string() : ": " + path) +
               " (a hidden block holds less than 2 GiB)";
    case Status::NameTooLong:
        return "The name of " + path + " is longer than 255 bytes";
    case Status::SourceChanged:
        return path + " changed while it was read; nothing was hidden";
    case Status::CarrierChanged:
        return path + " changed meanwhile; nothing was changed";
    case Status::InvalidArgument:
        return "Invalid input" + (error.path.empty() ? std::string() : " for " + path);
    case Status::OutOfMemory:
        return std::string(kLowMemory);
    case Status::DataDamaged:
        return "The hidden data in " + path + " is damaged or was altered; nothing was written";
    case Status::NotAFolder:
        return path + " is not a folder";
    case Status::PseudoFileSystem:
        return path + " belongs to the kernel (proc, sysfs or the like), not to a disk; refused, nothing was changed";
    case Status::Busy:
        return path + " is still in use by another program; nothing was changed. Try again once it is done";
    case Status::Cancelled:
        return "Stopped; nothing was written to " + path;
    }
    return "Failed: " + path + Reason(error.osError);
}

void PrintError(std::string_view message)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

bool PrintMessage(std::string_view message)
{
    return std::fprintf(stdout, "%.*s\n", static_cast<int>(message.size()), message.data()) >= 0
           && std::fflush(stdout) == 0;
}

} // namespace tavrisk::cli
