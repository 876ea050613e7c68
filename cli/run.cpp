/*
 * Either hands back the parser's exit status when parsing yields no command line, or runs the one
 * subcommand the command line names and returns that run's status.
 */
#include "cli/run.h"

#include "cli/command_line.h"
#include "cli/commands.h"

namespace tavrisk::cli {

int Run(int argc, char** argv)
{
    ParseOutcome parsed = ParseCommandLine(argc, argv);
    if (!parsed.commandLine)
        return parsed.exitCode;
    const CommandLine& commandLine = *parsed.commandLine;
    switch (commandLine.subcommand) {
    case Subcommand::Hide:
        return RunHide(commandLine);
    case Subcommand::Retrieve:
        return RunRetrieve(commandLine);
    case Subcommand::Remove:
        return RunRemove(commandLine);
    case Subcommand::Info:
        return RunInfo(commandLine);
    }
    // Reached only for a subcommand value outside the listed enumerators, which is then run as
    // Info.
    return RunInfo(commandLine);
}

} // namespace tavrisk::cli
