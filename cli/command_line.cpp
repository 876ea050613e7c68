/*
 * Builds the CLI11 parser for the hide, retrieve, remove and info subcommands. Each option is
 * bound straight into one CommandLine, and the password options go into a separate
 * PasswordOptions. After parsing, the code records which subcommand ran, folds the cipher flags
 * and password options into single values, and lets CheckCombinations reject the mixes CLI11
 * cannot express. Help, version and parse errors end early with an exit status instead of a
 * CommandLine. Shared Add helpers give every subcommand the same wording and checks for its common
 * options.
 */
#include "cli/command_line.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "tavrisk/version.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace tavrisk::cli {

namespace {

// CLI11's help without the "Needs:" and "Excludes:" lists that crowd an
// option's line; a usage error still names them.
class HelpFormatter : public CLI::Formatter {
public:
    // Options that take no value, such as flags with a type size of 0, get nothing after their
    // name. The others get at most their type name, " ..." and " REQUIRED", with no Needs or
    // Excludes lists.
    std::string make_option_opts(const CLI::Option* option) const override
    {
        std::string opts;
        if (option->get_type_size() != 0) {
            if (!option->get_type_name().empty())
                opts += " " + option->get_type_name();
            // The CARRIER of info takes any number of values and has an empty type name, so its
            // line shows " ... REQUIRED".
            if (option->get_expected_max() == CLI::detail::expected_max_vector_size)
                opts += " ...";
            if (option->get_required())
                opts += " REQUIRED";
        }
        return opts;
    }
};

constexpr const char* kCarrierHelp = "The image file (JPEG, GIF, BMP) that carries the data";

void AddCarrier(CLI::App& sub, CommandLine& out)
{
    // The empty type name keeps a placeholder out of the help line, because the positional's own
    // name already says what it is.
    sub.add_option("CARRIER", out.carrier, kCarrierHelp)->type_name("")->required();
}

void AddQuiet(CLI::App& sub, CommandLine& out)
{
    sub.add_flag("-q,--quiet", out.quiet, "Print only errors: no status lines, no notice while waiting for a lock");
}

void AddLockWait(CLI::App& sub, CommandLine& out)
{
    // The empty description hides CLI11's range text in help, since the option's own text already
    // states the limits. Values outside 0 to 3600 are still rejected.
    sub.add_option("--lock-wait", out.lockWaitSeconds,
                   "Seconds to wait while another program keeps CARRIER locked, then give up (default 10, "
                   "at most 3600)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.0, 3600.0).description(""));
}

// What the password options were given as, before they become one origin.
struct PasswordOptions {
    bool fromStdin = false;
    std::optional<std::string> file;
    std::optional<int> fd;

    // Standard input wins, whether it was asked for with --password-stdin or with --password-file
    // -. Next comes a file, then a descriptor. With none of these given, the origin stays at its
    // default, the terminal.
    PasswordOrigin Origin() const
    {
        PasswordOrigin origin;
        if (fromStdin || file == kStandardStream) {
            origin.kind = PasswordOrigin::Kind::StandardInput;
        } else if (file) {
            origin.kind = PasswordOrigin::Kind::File;
            origin.path = *file;
        } else if (fd) {
            origin.kind = PasswordOrigin::Kind::Descriptor;
            origin.fd = *fd;
        }
        return origin;
    }
};

void AddPasswordOptions(CLI::App& sub, PasswordOptions& options)
{
    auto* file = sub.add_option("--password-file", options.file,
                                "Read the password from the first line of PATH (- for standard input)")
                     ->type_name("PATH");
    auto* fd = sub.add_option("--password-fd", options.fd,
                              "Read the password from the first line of the open file descriptor N")
                   ->type_name("N")
                   ->check(CLI::NonNegativeNumber.description(""));
    auto* stdinFlag =
        sub.add_flag("--password-stdin", options.fromStdin, "Read the password from the first line of standard input");
    // Together with the next line, this makes each pair of the three options exclusive, so at most
    // one password source is given.
    file->excludes(fd)->excludes(stdinFlag);
    fd->excludes(stdinFlag);
}

int Usage(std::string_view problem)
{
    PrintLine(AboutProgram(problem));
    return kExitUsage;
}

// The checks CLI11 cannot express; the exit status, or 0 when all is well.
int CheckCombinations(const CommandLine& commandLine)
{
    // Standard input has no file name of its own, so the stored name must be given.
    if (commandLine.file == kStandardStream && !commandLine.name)
        return Usage("--file - needs --name NAME, the name to store the file under");
    // Only a bare file name passes. An empty name, ".", "..", and any name containing "/" are all
    // refused.
    if (const auto& name = commandLine.name;
        name && (name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos))
        return Usage("--name takes a file name without a folder");
    const PasswordOrigin& password = commandLine.password;
    // Descriptor 0 is standard input as well, so --password-fd 0 counts the same as
    // --password-stdin.
    const bool passwordFromStdin = password.kind == PasswordOrigin::Kind::StandardInput ||
                                   (password.kind == PasswordOrigin::Kind::Descriptor && password.fd == 0);
    // The data and the password cannot both be read from the one standard input stream.
    if (commandLine.DataFromStandardInput() && passwordFromStdin)
        return Usage("The data comes on standard input, so the password cannot: it is asked for on the "
                     "terminal, or read with --password-file or --password-fd");
    return 0;
}

} // namespace

bool CommandLine::DataFromStandardInput() const
{
    // Only hide reads data, and it reads from standard input when --text-file or --file is "-".
    return subcommand == Subcommand::Hide && (textFile == kStandardStream || file == kStandardStream);
}

ParseOutcome ParseCommandLine(int argc, char** argv)
{
    CommandLine out;
    PasswordOptions password;
    CLI::App app{"Hides a text or a file inside a JPEG, GIF or BMP picture under a password,\n"
                 "gives it back and removes it again. The password is never taken from the\n"
                 "command line: it is asked for on the terminal (/dev/tty), or read with\n"
                 "--password-file, --password-fd or --password-stdin. Where a path is asked\n"
                 "for, - stands for standard input or output.",
                 "tavrisk-cli"};
    app.formatter(std::make_shared<HelpFormatter>());
    // Parse errors are wrapped by AboutProgram, so they carry the same prefix as the program's
    // other messages.
    app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
        return AboutProgram(CLI::FailureMessage::simple(failed, e));
    });
    app.set_version_flag("--version", std::string("tavrisk-cli ") + tavrisk::kVersion,
                         "Print the version and exit");
    // Exactly one subcommand is required, so after a successful parse exactly one of them has
    // parsed.
    app.require_subcommand(1);

    auto* hide = app.add_subcommand(
        "hide", "Hide a text or a file in CARRIER (appends a block), strongly encrypted unless --legacy is given");
    AddCarrier(*hide, out);
    // require_option(1) on this group enforces exactly one of --text, --text-file and --file.
    auto* source = hide->add_option_group("source", "What to hide (exactly one)");
    source->add_option("--text", out.text,
                       "The text to hide. Other local users can read it in the process list while the tool "
                       "runs: prefer --text-file");
    source->add_option("--text-file", out.textFile, "Hide the content of PATH as a text (- for standard input)")
        ->type_name("PATH");
    auto* file = source->add_option("--file", out.file,
                                    "Hide the file PATH, stored under its own name (- for standard input, "
                                    "with --name)")
                     ->type_name("PATH");
    source->require_option(1);
    // --name is accepted only together with --file.
    hide->add_option("--name", out.name, "Store the file under NAME (needed with --file -)")
        ->type_name("NAME")
        ->needs(file);
    // These are local flags, and they exclude each other. Only legacy is read after parsing, so
    // giving neither flag means Strong.
    bool strong = false;
    bool legacy = false;
    auto* strongFlag = hide->add_flag("--strong", strong,
                                      "Strong encryption, the default: Argon2id key, authenticated "
                                      "XChaCha20-Poly1305; the password needs 8 to 1023 bytes");
    hide->add_flag("--legacy", legacy,
                   "The legacy kind, for pictures that must open in older programs: only scrambled, readable "
                   "without the password; the password needs 4 to 12 bytes")
        ->excludes(strongFlag);
    // One PasswordOptions object is bound to all three subcommands. This causes no clash, because
    // only one subcommand is parsed per run.
    AddPasswordOptions(*hide, password);
    AddQuiet(*hide, out);
    AddLockWait(*hide, out);

    auto* retrieve = app.add_subcommand(
        "retrieve", "Write the newest hidden text to standard output, or extract the newest hidden file");
    AddCarrier(*retrieve, out);
    auto* output = retrieve->add_option("-o,--output", out.output,
                                        "Write the hidden text or the hidden file's content to FILE instead "
                                        "(- for standard output)")
                       ->type_name("FILE");
    retrieve->add_option("--output-dir", out.outputDir,
                         "Folder to extract a hidden file into, under its stored name (default: the current "
                         "folder)")
        ->type_name("DIR")
        ->excludes(output);
    retrieve->add_flag("--overwrite", out.overwrite, "Replace an existing file");
    AddPasswordOptions(*retrieve, password);
    AddQuiet(*retrieve, out);
    AddLockWait(*retrieve, out);

    auto* remove = app.add_subcommand("remove", "Remove the newest hidden block from CARRIER");
    AddCarrier(*remove, out);
    AddPasswordOptions(*remove, password);
    AddQuiet(*remove, out);
    AddLockWait(*remove, out);

    auto* info = app.add_subcommand("info", "List the hidden blocks of each CARRIER, newest first (no password)");
    info->add_option("CARRIER", out.carriers, "The image files (JPEG, GIF, BMP) to list")
        ->type_name("")
        ->required();
    info->add_flag("--json", out.json,
                   "One JSON object per line and carrier: path, size, and blocks with offset, length, cipher "
                   "and kind");
    AddQuiet(*info, out);
    AddLockWait(*info, out);

    try {
        // app.exit prints the help, the version or the error message. It returns 0 for help and
        // version, and any other code becomes kExitUsage.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 numbers its parse errors from 100 up; ours is one usage status.
        const int cliCode = app.exit(e, std::cout, std::cerr);
        // Help that cannot be written is a failure like any other output's.
        if (!std::cout.flush()) {
            PrintLine(AboutProgram(std::string("Cannot write to standard output: ") + std::strerror(errno)));
            return {std::nullopt, kExitFailure};
        }
        return {std::nullopt, cliCode == 0 ? kExitSuccess : kExitUsage};
    }

    // If none of the first three subcommands parsed, the one that did must be info.
    if (hide->parsed())
        out.subcommand = Subcommand::Hide;
    else if (retrieve->parsed())
        out.subcommand = Subcommand::Retrieve;
    else if (remove->parsed())
        out.subcommand = Subcommand::Remove;
    else
        out.subcommand = Subcommand::Info;
    out.cipher = legacy ? core::BlockCipher::Legacy : core::BlockCipher::Strong;
    out.password = password.Origin();
    // A nonzero status from the combination checks means the problem has already been printed.
    if (const int exitCode = CheckCombinations(out); exitCode != 0)
        return {std::nullopt, exitCode};
    return {out, kExitSuccess};
}

} // namespace tavrisk::cli
