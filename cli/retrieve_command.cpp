#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/terminal_text.h"
#include "core/secure_wipe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tavrisk::cli {

namespace {

// The text escaped in slices, through one buffer that is wiped after.
bool WriteEscaped(std::string_view text)
{
    constexpr std::size_t kSlice = 64 * 1024;
    std::string shown;
    const core::detail::WipeOnExit wipeShown(shown);
    shown.reserve(4 * kSlice + 16); // every byte escaped still fits: no copy is left behind
    while (!text.empty()) {
        std::size_t cut = Utf8Cut(text, kSlice);
        if (cut == 0)
            cut = std::min(text.size(), kSlice);
        shown.clear();
        AppendEscaped(shown, text.substr(0, cut), true);
        if (!WriteAll(STDOUT_FILENO, shown))
            return false;
        text.remove_prefix(cut);
    }
    return true;
}

int WriteText(const std::string& text)
{
    // A terminal would obey escape sequences hidden in the text: it is shown
    // them escaped. A pipe or a file gets the bytes as they are.
    const bool terminal = ::isatty(STDOUT_FILENO);
    bool written = terminal ? WriteEscaped(text) : WriteAll(STDOUT_FILENO, text);
    // A terminal gets its prompt back on a line of its own.
    if (written && terminal && (text.empty() || text.back() != '\n'))
        written = WriteAll(STDOUT_FILENO, "\n");
    if (!written)
        return OutputFailed(errno);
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

int ExtractFile(const CommandLine& commandLine, const core::UnlockedBlock& block)
{
    // An absolute folder, so the reported path is a full one, as the GUI shows it.
    auto folder = AbsolutePath(commandLine.outputDir.value_or("."));
    if (!folder)
        return Fail(core::Failure(core::Status::OpenFailed, commandLine.outputDir.value_or("."), errno));
    core::OperationContext context;
    auto extracted = [&] {
        const StopOnSignals stopOnSignals(context);
        return core::ExtractHiddenFile(commandLine.carrier, block, *folder, commandLine.overwrite,
                                       LockWaitFor(commandLine), &context);
    }();
    if (!extracted) {
        RaiseStopSignal();
        return Fail(extracted.error());
    }
    const bool told = PrintMessage(std::string(kExtractedTo) + EscapeControls(*extracted));
    const int toldErrno = errno;
    RaiseStopSignal(); // it came too late to stop anything: the file is complete
    return told ? kExitSuccess : OutputFailed(toldErrno);
}

} // namespace

int RunRetrieve(const CommandLine& commandLine)
{
    UnlockOutcome unlocked = AskPasswordAndUnlock(commandLine);
    if (!unlocked.block)
        return unlocked.exitCode;
    const core::UnlockedBlock& block = *unlocked.block;
    if (block.kind == core::BlockKind::File)
        return ExtractFile(commandLine, block);

    auto text = core::ReadHiddenText(commandLine.carrier, block, LockWaitFor(commandLine));
    if (!text)
        return Fail(text.error());
    const int exitCode = WriteText(*text);
    core::detail::SecureWipe(*text);
    return exitCode;
}

} // namespace tavrisk::cli
