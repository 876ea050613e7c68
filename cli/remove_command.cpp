#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/terminal_text.h"

#include <cerrno>

namespace tavrisk::cli {

int RunRemove(const CommandLine& commandLine)
{
    UnlockOutcome unlocked = AskPasswordAndUnlock(commandLine);
    if (!unlocked.block)
        return unlocked.exitCode;
    if (core::Error error = core::CutLastBlock(commandLine.carrier, *unlocked.block, LockWaitFor(commandLine)); !error)
        return Fail(error);
    if (!PrintMessage(RemovedMessage(EscapeControls(commandLine.carrier))))
        return OutputFailed(errno);
    return kExitSuccess;
}

} // namespace tavrisk::cli
