#pragma once
// Runs the real tavrisk-cli as a child process with the given arguments,
// standard input and working folder, and collects its output. The child
// starts a session of its own, so it has no controlling terminal unless the
// test gives it one.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrisk::test {

struct CliRun {
    int exitCode = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
    std::string terminal; // what its controlling terminal showed, when it had one
};

// A prompt the child shows on its terminal, and what the user types once it shows.
struct TerminalReply {
    std::string prompt;
    std::string typed;
};

struct CliOptions {
    std::string input;                     // all of standard input (a pipe)
    std::string stdinPath;                 // not empty: standard input is this file instead
    std::string workingFolder;             // empty: the test's own
    std::size_t addressSpaceLimit = 0;     // not 0: RLIMIT_AS in bytes
    std::string stdoutPath;                // not empty: standard output goes to this file
    std::optional<std::string> descriptor3; // the content of a pipe open as file descriptor 3
    std::vector<std::pair<std::string, std::string>> environment; // set in the child
    // Not empty: the child's controlling terminal is a pseudo-terminal (its
    // standard streams stay pipes), and these are typed on it in turn.
    std::vector<TerminalReply> terminalReplies;
};
CliRun RunCli(const std::vector<std::string>& args, const CliOptions& options);

// addressSpaceLimit, when not 0, caps the child's memory (RLIMIT_AS) in bytes.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = {},
              const std::string& workingFolder = {}, std::size_t addressSpaceLimit = 0);

// The same with standard output going to the file at stdoutPath (out stays empty).
CliRun RunCliWithStdout(const std::string& stdoutPath, const std::vector<std::string>& args,
                        const std::string& input = {}, std::size_t addressSpaceLimit = 0);

// The same with the password as the one line of --password-stdin.
CliRun RunCliWithPassword(std::vector<std::string> args, const std::string& password,
                          const std::string& workingFolder = {});

// Runs tavrisk-cli with all three standard streams on a pseudo-terminal: each
// reply is typed once the output so far ends with its prompt. out holds
// everything the terminal showed (echo included, were it on); err stays empty.
CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::vector<TerminalReply>& replies);

} // namespace tavrisk::test
