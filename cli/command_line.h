#pragma once
// The command line of tavrisk-cli, parsed with CLI11 into plain values.

#include <optional>
#include <string>

namespace tavrisk::cli {

enum class Subcommand { Hide, Retrieve, Remove, Info };

struct CommandLine {
    Subcommand subcommand = Subcommand::Info;
    std::string carrier;
    // hide: exactly one of these three is set
    std::optional<std::string> text;
    std::optional<std::string> textFile;
    std::optional<std::string> file;
    bool strong = false;  // a strong block: Argon2id key, authenticated encryption
    // retrieve
    std::optional<std::string> outputDir;
    bool overwrite = false;
    // hide, retrieve, remove
    bool passwordStdin = false;
    // all: how long to wait while another program holds the carrier locked
    double lockWaitSeconds = 10;
};

// Either a parsed command line, or the exit status to end with at once (help
// was shown, or a usage error was reported on stderr).
struct ParseOutcome {
    std::optional<CommandLine> commandLine;
    int exitCode = 0;
};

ParseOutcome ParseCommandLine(int argc, char** argv);

} // namespace tavrisk::cli
