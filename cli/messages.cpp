/*
 * Builds the lines written to standard error. Each line starts with the program name. Lines about
 * a file add the path with its control characters escaped. The words for each core status come
 * next, with the system's strerror text after them when an OS error number was kept. ErrorLine
 * joins these pieces, and PrintLine writes the result and flushes it at once.
 */
#include "cli/messages.h"

#include "cli/terminal_text.h"

#include <cstdio>
#include <cstring>

namespace tavrisk::cli {

namespace {

std::string Reason(int osError)
{
    // An osError of 0 means no reason is known, so "Cannot open" stays bare; a nonzero value gives
    // "Cannot open: " followed by the strerror text.
    return osError != 0 ? std::string(": ") + std::strerror(osError) : std::string();
}

} // namespace

std::string AboutFile(std::string_view path, std::string_view text)
{
    // The path is escaped before it is joined, so control characters in a file name are not
    // written raw to the terminal.
    std::string line = AboutProgram(EscapeControls(path));
    line += ": ";
    line += text;
    return line;
}

std::string AboutProgram(std::string_view text)
{
    std::string line(kProgramName);
    line += ": ";
    line += text;
    return line;
}

std::string WaitingForLockMessage(double seconds)
{
    char limit[32];
    // %g prints 30 as "30" and 2.5 as "2.5", without trailing zeros, and its output fits well
    // within 32 bytes.
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return std::string("In use by another program; waiting up to ") + limit + " seconds for it to finish...";
}

std::string RemovedMessage(const std::string& carrierPath)
{
    return "Done!! All hidden text or file has been removed from " + EscapeControls(carrierPath);
}

std::string DescribeError(const core::Error& error)
{
    using core::Status;
    switch (error.status) {
    case Status::Ok:
        return "Done.";
    // Both statuses give the same words, so the output alone does not tell a missing block from a
    // wrong password.
    case Status::NoHiddenData:
    case Status::WrongPassword:
        return std::string(kInvalidPasswordOrNoData);
    case Status::OpenFailed:
        return "Cannot open" + Reason(error.osError);
    case Status::ReadFailed:
        return "Cannot read" + Reason(error.osError);
    case Status::WriteFailed:
        return "Cannot write" + Reason(error.osError) + "; nothing was changed";
    case Status::NotRegularFile:
        return "Not a regular file";
    case Status::SameFile:
        return "This is the carrier itself; choose another place";
    case Status::TargetExists:
        return "File exists. Use --overwrite to replace it";
    case Status::PayloadTooLarge:
        return "Too large to hide (a hidden block holds less than 2 GiB)";
    case Status::NameTooLong:
        return "The name is longer than 255 bytes";
    case Status::SourceChanged:
        return "Changed while it was read; nothing was hidden";
    case Status::CarrierChanged:
        return "Changed meanwhile; nothing was changed";
    case Status::InvalidArgument:
        return "Invalid input";
    case Status::OutOfMemory:
        return std::string(kLowMemory);
    case Status::DataDamaged:
        return "The hidden data is damaged or was altered; nothing was written";
    case Status::NotAFolder:
        return "Not a folder";
    case Status::PseudoFileSystem:
        return "Belongs to the kernel (proc, sysfs or the like), not to a disk; refused, nothing was changed";
    case Status::Busy:
        return "Still in use by another program; nothing was changed. Try again once it is done";
    case Status::Cancelled:
        return "Stopped; nothing was written";
    }
    // A status value outside the cases above falls through to a generic "Failed", still followed
    // by any OS reason.
    return "Failed" + Reason(error.osError);
}

std::string ErrorLine(const core::Error& error, const std::string& fallbackPath)
{
    // The error's own path is used when it has one; an empty path falls back to the caller's.
    return AboutFile(error.path.empty() ? fallbackPath : error.path, DescribeError(error));
}

void PrintLine(std::string_view line)
{
    // %.*s prints exactly line.size() bytes, since a string_view need not end in a zero byte; a
    // zero byte inside the line still ends the output early.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

} // namespace tavrisk::cli
