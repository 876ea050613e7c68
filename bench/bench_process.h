#pragma once
// Runs one command as a child process and measures it: wall time from fork to
// reaping, and the peak resident set of the child and everything it waited
// for (wait4's rusage, so a shell's commands count too).

#include <string>
#include <vector>

namespace tavrisk::bench {

struct Measurement {
    double seconds = 0;
    long peakRssKiB = 0;
    int exitCode = -1;
};

// argv[0] is looked up in PATH. stdinPath, when given, becomes standard input;
// standard output goes to /dev/null, standard error is kept.
Measurement RunMeasured(const std::vector<std::string>& argv, const std::string& stdinPath = {});

// The same through "sh -c script".
Measurement RunShellMeasured(const std::string& script);

// A word quoted for sh.
std::string ShellQuote(const std::string& word);

} // namespace tavrisk::bench
