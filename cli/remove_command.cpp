/*
 * Removes the hidden block from the carrier once the password unlocks it. Any failure is reported
 * through Fail, naming the carrier.
 */
#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"

namespace tavrisk::cli {

int RunRemove(const CommandLine& commandLine)
{
    UnlockOutcome unlocked = AskPasswordAndUnlock(commandLine);
    if (!unlocked.block)
        return unlocked.exitCode;
    // Only the block found by unlocking is cut, and the lock wait comes from the command line.
    if (core::Error error = core::CutLastBlock(commandLine.carrier, *unlocked.block, LockWaitFor(commandLine)); !error)
        return Fail(error, commandLine.carrier);
    Announce(commandLine, commandLine.carrier, RemovedMessage(commandLine.carrier));
    return kExitSuccess;
}

} // namespace tavrisk::cli
