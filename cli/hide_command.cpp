/*
 * Carries out the hide subcommand. RunHide chooses the source: standard input, a file path, a text
 * file or the inline text. Every source ends in HideWithNewPassword, which obtains a new password
 * under the rule for the chosen cipher, calls the core hide through a lambda, and then reports
 * either success or the error. Standard input is first turned into an open file by
 * OpenStandardInputAsFile, and that file's descriptor is handed on as the file to hide.
 */
#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/hide_input.h"
#include "cli/messages.h"
#include "cli/password_input.h"

#include <cerrno>
#include <cstring>

namespace tavrisk::cli {

namespace {

PasswordUse ChoiceRule(const CommandLine& commandLine)
{
    // The strong cipher asks ObtainPassword for its own choosing rule, and the legacy cipher uses
    // the plain one.
    return commandLine.cipher == core::BlockCipher::Strong ? PasswordUse::ChooseStrong : PasswordUse::Choose;
}

// Asks for the new password and hides with it; hide is the core call.
template <class Hide>
int HideWithNewPassword(const CommandLine& commandLine, Hide&& hide)
{
    PasswordOutcome password = ObtainPassword(commandLine.password, ChoiceRule(commandLine));
    if (!password.password) {
        PrintLine(password.problem);
        return password.exitCode;
    }
    // A core::Error that tests false is a failure. Fail prints it, naming the carrier when the
    // error has no path of its own.
    if (core::Error error = hide(*password.password); !error)
        return Fail(error, commandLine.carrier);
    Announce(commandLine, commandLine.carrier, kHideSucceeded);
    return kExitSuccess;
}

int HideText(const CommandLine& commandLine, const std::string& text)
{
    // Text travels byte for byte: no trimming, so what comes back is what went in.
    if (text.empty())
        return UsageError("Nothing to hide: the text is empty");
    // A zero byte is refused here, with the user pointed to --file.
    if (text.find('\0') != std::string::npos)
        return UsageError("The text contains a zero byte; hide it as a file with --file instead");
    // The lambda captures by reference, which works because it is called before
    // HideWithNewPassword returns.
    return HideWithNewPassword(commandLine, [&](const std::string& password) {
        return core::HideText(commandLine.carrier, password, text, commandLine.cipher, LockWaitFor(commandLine));
    });
}

int HideFile(const CommandLine& commandLine, core::FileToHide file)
{
    // When --name is absent, the name stays empty and the stored name is taken from the path.
    file.name = commandLine.name;
    return HideWithNewPassword(commandLine, [&](const std::string& password) {
        return core::HideFile(commandLine.carrier, password, file, commandLine.cipher, LockWaitFor(commandLine));
    });
}

int HideStandardInput(const CommandLine& commandLine)
{
    auto input = OpenStandardInputAsFile();
    if (!input) {
        const core::Error& error = input.error();
        // The temporary folder could not take the copy.
        if (error.status == core::Status::OpenFailed || error.status == core::Status::WriteFailed) {
            PrintLine(AboutFile(error.path, std::string("Cannot copy standard input here: ") +
                                                std::strerror(error.osError) +
                                                ". Set TMPDIR to another folder, or give the file by its path"));
            return kExitFailure;
        }
        return Fail(error, commandLine.carrier);
    }
    // CheckCombinations has already required --name for --file -, so HideFile will set the stored
    // name.
    core::FileToHide file{std::string(kStandardInputName)};
    // The descriptor is borrowed from input, which stays open until HideFile returns.
    file.fd = input->fd();
    return HideFile(commandLine, std::move(file));
}

} // namespace

int RunHide(const CommandLine& commandLine)
{
    // "-" must be checked before the general --file case, which would otherwise treat it as a
    // path.
    if (commandLine.file == kStandardStream)
        return HideStandardInput(commandLine);
    if (commandLine.file) {
        if (commandLine.file->empty())
            return UsageError("--file needs the path of the file to hide");
        // The stored name is taken from the path, so a bare name must become a full path.
        auto absolute = AbsolutePath(*commandLine.file);
        // AbsolutePath leaves the cause in errno, so it becomes part of the open failure.
        if (!absolute)
            return Fail(core::Failure(core::Status::OpenFailed, *commandLine.file, errno), commandLine.carrier);
        return HideFile(commandLine, *absolute);
    }
    if (commandLine.textFile) {
        auto text = ReadTextSource(*commandLine.textFile);
        if (!text)
            return Fail(text.error(), commandLine.carrier);
        return HideText(commandLine, *text);
    }
    // The source group guarantees that --text is set when the earlier sources are absent. An empty
    // text is still refused inside HideText.
    return HideText(commandLine, commandLine.text.value_or(std::string()));
}

} // namespace tavrisk::cli
