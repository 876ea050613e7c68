#include "cli/messages.h"

#include <cstdio>
#include <cstring>

namespace tavrisk::cli {

namespace {

std::string Reason(int osError)
{
    return osError != 0 ? std::string(": ") + std::strerror(osError) : std::string();
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

std::string RemovedMessage(const std::string& carrierPath)
{
    return "Done!! All hidden text or file has been removed from " + carrierPath;
}

std::string DescribeError(const core::Error& error)
{
    using core::Status;
    const std::string path = Quoted(error.path);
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
    }
    return "Failed: " + path + Reason(error.osError);
}

void PrintError(std::string_view message)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

void PrintMessage(std::string_view message)
{
    std::fprintf(stdout, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stdout);
}

} // namespace tavrisk::cli
