#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"

namespace tavrisk::cli {

int RunRemove(const CommandLine& commandLine)
{
    UnlockOutcome unlocked = AskPasswordAndUnlock(commandLine);
    if (!unlocked.block)
        return unlocked.exitCode;
    if (core::Error error = core::CutLastBlock(commandLine.carrier, *unlocked.block); !error)
        return Fail(error);
    PrintMessage(RemovedMessage(commandLine.carrier));
    return kExitSuccess;
}

} // namespace tavrisk::cli
