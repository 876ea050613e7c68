#pragma once
// The command line of tavrisk-cli, parsed with CLI11 into plain values.

#include "core/strong_block.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk::cli {

enum class Subcommand { Hide, Retrieve, Remove, Info };

// "-" for a path means standard input (--text-file, --file, --password-file)
// or standard output (--output).
inline constexpr std::string_view kStandardStream = "-";

// Where the password comes from. Never the command line itself, where other
// users could read it in the process list.
struct PasswordOrigin {
    enum class Kind {
        Terminal,      // asked on the controlling terminal, /dev/tty
        StandardInput, // --password-stdin, --password-file -
        File,          // --password-file PATH
        Descriptor,    // --password-fd N
    };
    Kind kind = Kind::Terminal;
    std::string path; // File
    int fd = -1;      // Descriptor
};

struct CommandLine {
    Subcommand subcommand = Subcommand::Info;
    std::string carrier;               // hide, retrieve, remove
    std::vector<std::string> carriers; // info: one or more
    // hide: exactly one of these three is set
    std::optional<std::string> text;
    std::optional<std::string> textFile;
    std::optional<std::string> file;
    std::optional<std::string> name; // --name: what --file is stored as
    core::BlockCipher cipher = core::BlockCipher::Strong;
    // retrieve
    std::optional<std::string> output; // -o FILE, or kStandardStream
    std::optional<std::string> outputDir;
    bool overwrite = false;
    // hide, retrieve, remove
    PasswordOrigin password;
    // info
    bool json = false;
    // all: only errors on stderr
    bool quiet = false;
    // all: how long to wait while another program holds the carrier locked
    double lockWaitSeconds = 10;

    // True when hide takes its data from standard input.
    bool DataFromStandardInput() const;
};

// Either a parsed command line, or the exit status to end with at once (help
// was shown, or a usage error was reported on stderr).
struct ParseOutcome {
    std::optional<CommandLine> commandLine;
    int exitCode = 0;
};

ParseOutcome ParseCommandLine(int argc, char** argv);

} // namespace tavrisk::cli
