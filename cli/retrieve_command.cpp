#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "core/secure_wipe.h"

#include <cerrno>
#include <unistd.h>

namespace tavrisk::cli {

namespace {

int WriteText(const std::string& text)
{
    bool written = WriteAll(STDOUT_FILENO, text);
    // A terminal gets its prompt back on a line of its own; a pipe gets the bytes as they are.
    if (written && ::isatty(STDOUT_FILENO) && (text.empty() || text.back() != '\n'))
        written = WriteAll(STDOUT_FILENO, "\n");
    if (!written)
        return Fail(core::Failure(core::Status::WriteFailed, "standard output", errno));
    return kExitSuccess;
}

int ExtractFile(const CommandLine& commandLine, const core::UnlockedBlock& block)
{
    // An absolute folder, so the reported path is a full one, as the GUI shows it.
    auto folder = AbsolutePath(commandLine.outputDir.value_or("."));
    if (!folder)
        return Fail(core::Failure(core::Status::OpenFailed, commandLine.outputDir.value_or("."), errno));
    auto extracted = core::ExtractHiddenFile(commandLine.carrier, block, *folder, commandLine.overwrite);
    if (!extracted)
        return Fail(extracted.error());
    PrintMessage(std::string(kExtractedTo) + *extracted);
    return kExitSuccess;
}

} // namespace

int RunRetrieve(const CommandLine& commandLine)
{
    UnlockOutcome unlocked = AskPasswordAndUnlock(commandLine);
    if (!unlocked.block)
        return unlocked.exitCode;
    const core::UnlockedBlock& block = *unlocked.block;
    if (block.kind == core::BlockKind::File)
        return ExtractFile(commandLine, block);

    auto text = core::ReadHiddenText(commandLine.carrier, block);
    if (!text)
        return Fail(text.error());
    const int exitCode = WriteText(*text);
    core::detail::SecureWipe(*text);
    return exitCode;
}

} // namespace tavrisk::cli
