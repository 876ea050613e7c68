#pragma once
// Entry point of tavrisk-cli: parse the command line, run one subcommand and
// return the process's exit status (see exit_codes.h).

namespace tavrisk::cli {

int Run(int argc, char** argv);

} // namespace tavrisk::cli
