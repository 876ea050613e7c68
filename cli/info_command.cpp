#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace tavrisk::cli {

namespace {

// The kind as a reader sees it: for a legacy block only 0x31 is text, any
// other type byte is read as a file; a strong block keeps that inside its
// ciphertext.
const char* KindName(const core::BlockSummary& block)
{
    if (block.strong)
        return "strong (text or file: only the password tells)";
    return block.typeByte == core::kTextBlockType ? "legacy text" : "legacy file";
}

} // namespace

int RunInfo(const CommandLine& commandLine)
{
    // Each block is printed as it is found, so a carrier of millions of tiny
    // blocks costs no memory; output is flushed once at the end.
    std::uint64_t number = 0;
    int outputError = 0;
    const core::Error error = core::VisitBlocks(
        commandLine.carrier,
        [&](const core::BlockSummary& block) {
            const std::string line = std::to_string(++number) + ": " + KindName(block) + ", offset " +
                                     std::to_string(block.offset) + ", length " + std::to_string(block.length) + "\n";
            if (std::fputs(line.c_str(), stdout) < 0) {
                outputError = errno;
                return false;
            }
            return true;
        },
        LockWaitFor(commandLine));
    if (outputError != 0)
        return OutputFailed(outputError);
    if (!error) {
        std::fflush(stdout); // what was found so far stays shown
        return Fail(error);
    }
    if (number == 0 && std::fputs((std::string(kNoHiddenData) + "\n").c_str(), stdout) < 0)
        return OutputFailed(errno);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return OutputFailed(errno != 0 ? errno : EIO);
    return kExitSuccess;
}

} // namespace tavrisk::cli
