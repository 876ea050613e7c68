#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "cli/terminal_text.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace tavrisk::cli {

namespace {

// The content (text or file) to standard output, as it comes once the block
// has verified.
int WriteToStandardOutput(const CommandLine& commandLine, const core::UnlockedBlock& block)
{
    ContentToStandardOutput out;
    int outputError = 0;
    const core::Error error = core::StreamHiddenContent(
        commandLine.carrier, block,
        [&](std::span<const std::uint8_t> piece) {
            outputError = out.Write(piece);
            return outputError;
        },
        std::string(kStandardOutputName), LockWaitFor(commandLine));
    if (outputError != 0)
        return OutputFailed(outputError);
    if (!error)
        return Fail(error, commandLine.carrier);
    if (const int finishError = out.Finish(); finishError != 0)
        return OutputFailed(finishError);
    return kExitSuccess;
}

// SIGINT, SIGTERM or SIGHUP while a file is extracted ask its context to
// stop: the core then leaves nothing behind, and the signal is raised again
// after.
std::atomic<core::OperationContext*> g_extraction = nullptr;
volatile std::sig_atomic_t g_stopSignal = 0;
static_assert(std::atomic<core::OperationContext*>::is_always_lock_free, "read in a signal handler");

extern "C" void StopExtraction(int signalNumber)
{
    g_stopSignal = signalNumber;
    if (core::OperationContext* context = g_extraction.load())
        context->RequestCancel();
}

class StopOnSignals {
public:
    explicit StopOnSignals(core::OperationContext& context)
    {
        g_extraction = &context;
        struct sigaction stop {};
        stop.sa_handler = StopExtraction;
        sigemptyset(&stop.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &stop, &m_previous[i]);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    ~StopOnSignals()
    {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
        g_extraction = nullptr;
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_previous[std::size(kSignals)] {};
};

// Ends the process by the signal that stopped it, as the shell expects.
void RaiseStopSignal()
{
    if (g_stopSignal == 0)
        return;
    std::signal(g_stopSignal, SIG_DFL);
    std::raise(g_stopSignal);
}

// Runs write (an extraction into a file) with SIGINT, SIGTERM and SIGHUP
// asking it to stop, and says where the file went.
template <class Write>
int WriteFileStoppably(const CommandLine& commandLine, Write&& write)
{
    core::OperationContext context;
    auto written = [&] {
        const StopOnSignals stopOnSignals(context);
        return write(&context);
    }();
    if (!written) {
        RaiseStopSignal();
        return Fail(written.error(), commandLine.carrier);
    }
    Announce(commandLine, commandLine.carrier, std::string(kExtractedTo) + EscapeControls(*written));
    RaiseStopSignal(); // it came too late to stop anything: the file is complete
    return kExitSuccess;
}

// A hidden file into --output-dir under its stored name.
int ExtractFile(const CommandLine& commandLine, const core::UnlockedBlock& block)
{
    // An absolute folder, so the reported path is a full one, as the GUI shows it.
    const std::string given = commandLine.outputDir.value_or(".");
    auto folder = AbsolutePath(given);
    if (!folder)
        return Fail(core::Failure(core::Status::OpenFailed, given, errno), commandLine.carrier);
    return WriteFileStoppably(commandLine, [&](core::OperationContext* context) {
        return core::ExtractHiddenFile(commandLine.carrier, block, *folder, commandLine.overwrite,
                                       LockWaitFor(commandLine), context);
    });
}

// The text or the file's content into the file -o names.
int WriteToFile(const CommandLine& commandLine, const core::UnlockedBlock& block)
{
    auto target = AbsolutePath(*commandLine.output);
    if (!target)
        return Fail(core::Failure(core::Status::OpenFailed, *commandLine.output, errno), commandLine.carrier);
    return WriteFileStoppably(commandLine, [&](core::OperationContext* context) {
        return core::WriteHiddenContent(commandLine.carrier, block, *target, commandLine.overwrite,
                                        LockWaitFor(commandLine), context);
    });
}

} // namespace

int RunRetrieve(const CommandLine& commandLine)
{
    UnlockOutcome unlocked = AskPasswordAndUnlock(commandLine);
    if (!unlocked.block)
        return unlocked.exitCode;
    const core::UnlockedBlock& block = *unlocked.block;
    if (commandLine.output == kStandardStream)
        return WriteToStandardOutput(commandLine, block);
    if (commandLine.output)
        return WriteToFile(commandLine, block);
    if (block.kind == core::BlockKind::File)
        return ExtractFile(commandLine, block);
    return WriteToStandardOutput(commandLine, block);
}

} // namespace tavrisk::cli
