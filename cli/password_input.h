#pragma once
// Getting the password: asked on the controlling terminal (/dev/tty) with
// echo turned off, as age and gpg ask, so standard input stays free for data;
// or the first line of a file, an open file descriptor or standard input.
// Never from the command line, where other users could read it in the
// process list.

#include "cli/command_line.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavrisk::cli {

// Leading and trailing space, \t, \n, \v, \f and \r removed, as the dialogs do.
std::string TrimWhiteSpace(std::string_view text);

enum class PasswordUse {
    Choose,  // hide --legacy: 4 to 12 bytes, asked twice on a terminal
    ChooseStrong,  // hide: 8 to 1023 bytes, asked twice on a terminal
    Unlock,  // retrieve, remove: any non-blank text
};

// The problem with an already trimmed password, or nullopt when it is fine.
std::optional<std::string> ProblemWithPassword(std::string_view trimmed, PasswordUse use);

struct PasswordOutcome {
    std::optional<std::string> password;  // trimmed and acceptable
    int exitCode = 0;                     // when there is no password
    std::string problem;                  // the line to tell the user then
    ~PasswordOutcome();                   // wipes the password
};

PasswordOutcome ObtainPassword(const PasswordOrigin& origin, PasswordUse use);

} // namespace tavrisk::cli
