#pragma once
// Runs the real tavrisk-cli as a child process with the given arguments,
// standard input and working folder, and collects its output.

#include <cstddef>
#include <string>
#include <vector>

namespace tavrisk::test {

struct CliRun {
    int exitCode = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// addressSpaceLimit, when not 0, caps the child's memory (RLIMIT_AS) in bytes.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = {},
              const std::string& workingFolder = {}, std::size_t addressSpaceLimit = 0);

// The same with standard output going to the file at stdoutPath (out stays empty).
CliRun RunCliWithStdout(const std::string& stdoutPath, const std::vector<std::string>& args,
                        const std::string& input = {}, std::size_t addressSpaceLimit = 0);

// The same with the password as the one line of --password-stdin.
CliRun RunCliWithPassword(std::vector<std::string> args, const std::string& password,
                          const std::string& workingFolder = {});

// Runs tavrisk-cli on a pseudo-terminal: each reply is typed once the output
// so far ends with its prompt. out holds everything the terminal showed (echo
// included, were it on); err stays empty.
struct TerminalReply {
    std::string prompt;
    std::string typed;
};
CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::vector<TerminalReply>& replies);

} // namespace tavrisk::test
