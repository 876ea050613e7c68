#include "cli/command_line.h"

#include "cli/exit_codes.h"
#include "tavrisk/version.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace tavrisk::cli {

namespace {

constexpr const char* kPasswordStdinHelp =
    "Read the password from the first line of standard input instead of asking on the terminal";

void AddCarrier(CLI::App& sub, CommandLine& out)
{
    sub.add_option("CARRIER", out.carrier, "The image file (JPEG, GIF, BMP) that carries the data")
        ->type_name("")
        ->required();
}

void AddPasswordStdin(CLI::App& sub, CommandLine& out)
{
    sub.add_flag("--password-stdin", out.passwordStdin, kPasswordStdinHelp);
}

void AddLockWait(CLI::App& sub, CommandLine& out)
{
    sub.add_option("--lock-wait", out.lockWaitSeconds,
                   "Seconds to wait while another program keeps CARRIER locked, then give up (default 10, "
                   "at most 3600)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.0, 3600.0).description(""));
}

} // namespace

ParseOutcome ParseCommandLine(int argc, char** argv)
{
    CommandLine out;
    CLI::App app{"Hides a text or a file inside a JPEG, GIF or BMP picture under a password,\n"
                 "gives it back and removes it again. The password is never taken from the\n"
                 "command line: it is asked for on the terminal, or read with --password-stdin.",
                 "tavrisk-cli"};
    app.set_version_flag("--version", std::string("tavrisk-cli ") + tavrisk::kVersion,
                         "Print the version and exit");
    app.require_subcommand(1);

    auto* hide = app.add_subcommand("hide", "Hide a text or a file in CARRIER (appends a block)");
    AddCarrier(*hide, out);
    auto* source = hide->add_option_group("source", "What to hide (exactly one)");
    source->add_option("--text", out.text, "The text to hide");
    source->add_option("--text-file", out.textFile, "Hide the content of this file as a text")
        ->type_name("PATH");
    source->add_option("--file", out.file, "Hide this file, stored under its name")->type_name("PATH");
    source->require_option(1);
    hide->add_flag("--strong", out.strong,
                   "Strong encryption (Argon2id key, authenticated XChaCha20-Poly1305); "
                   "the password then needs 8 to 1023 bytes");
    AddPasswordStdin(*hide, out);
    AddLockWait(*hide, out);

    auto* retrieve = app.add_subcommand(
        "retrieve", "Write the newest hidden text to standard output, or extract the newest hidden file");
    AddCarrier(*retrieve, out);
    retrieve->add_option("--output-dir", out.outputDir,
                         "Folder to extract a hidden file into (default: the current folder)")
        ->type_name("DIR");
    retrieve->add_flag("--overwrite", out.overwrite, "Replace an existing file of the same name");
    AddPasswordStdin(*retrieve, out);
    AddLockWait(*retrieve, out);

    auto* remove = app.add_subcommand("remove", "Remove the newest hidden block from CARRIER");
    AddCarrier(*remove, out);
    AddPasswordStdin(*remove, out);
    AddLockWait(*remove, out);

    auto* info = app.add_subcommand("info", "List the hidden blocks of CARRIER, newest first (no password)");
    AddCarrier(*info, out);
    AddLockWait(*info, out);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 numbers its parse errors from 100 up; ours is one usage status.
        const int cliCode = app.exit(e, std::cout, std::cerr);
        // Help that cannot be written is a failure like any other output's.
        if (!std::cout.flush()) {
            std::cerr << "Cannot write to standard output: " << std::strerror(errno) << std::endl;
            return {std::nullopt, kExitFailure};
        }
        return {std::nullopt, cliCode == 0 ? kExitSuccess : kExitUsage};
    }

    if (hide->parsed())
        out.subcommand = Subcommand::Hide;
    else if (retrieve->parsed())
        out.subcommand = Subcommand::Retrieve;
    else if (remove->parsed())
        out.subcommand = Subcommand::Remove;
    else
        out.subcommand = Subcommand::Info;
    return {out, kExitSuccess};
}

} // namespace tavrisk::cli
