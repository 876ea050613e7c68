#pragma once
// Work that may take long (reading and writing large files, deriving a strong
// key) run without freezing the windows, after KeePassXC's AsyncTask: the
// work runs on a worker thread while the calling (UI) thread waits for it in
// a local event loop, so windows keep repainting and resizing, and the call
// returns once the work has ended, as a plain function call would.
//
// RunWithProgressDialog is what the program's user interface does with it
// (IUserInterface::RunLongOperation): for the first half second the program
// looks as it did when the work ran on the UI thread under the wait cursor
// (user input waits in the queue as it would for a busy window), so quick
// work looks exactly as before; work that lasts longer gets a modal progress
// dialog (progress_dialog.h) with what is being done, a percentage and
// Cancel. Cancel asks the work to stop through its OperationContext; the
// dialog stays until the work has ended, and a work that has committed
// (OperationContext::Commit) greys Cancel and finishes.

#include "core/operation_context.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QThread;

// The work: runs on a worker thread, reports progress and hears of cancel
// requests through context. It must not touch widgets or any object the UI
// thread may change meanwhile.
using LongOperationWork = std::function<void(tavrisk::core::OperationContext& context)>;

// What the progress dialog says about one operation.
struct LongOperationRequest {
    QString label;            // what is being done, e.g. "Extracting report.pdf from photo.jpg…"
    bool cancellable = true;  // false: Cancel stays greyed (the work never looks at the context)
};

// How long work runs before the progress dialog shows.
inline constexpr std::chrono::milliseconds kProgressDialogDelay{500};

// One run of work on a worker thread, watched from the UI thread. Progress,
// commit and the end reach the UI thread as queued signals; RequestCancel is
// passed on to the work's context at once.
class CLongOperation : public QObject {
    Q_OBJECT
public:
    explicit CLongOperation(LongOperationWork work, QObject* parent = nullptr);
    // Waits for a worker still running (after asking it to stop).
    ~CLongOperation() override;
    CLongOperation(const CLongOperation&) = delete;
    CLongOperation& operator=(const CLongOperation&) = delete;

    void Start();
    // Handles every event but user input until the work has ended or limit has
    // passed; true when the work has ended.
    bool WaitQuietly(std::chrono::milliseconds limit);
    // Handles every event until the work has ended.
    void Wait();
    // After the end: throws what the work threw, if anything.
    void RethrowFailure() const;

    bool IsFinished() const { return m_finished; }
    bool Committed() const { return m_context.Committed(); }
    bool CancelRequested() const { return m_context.CancelRequested(); }
    // The last percentage the UI thread has heard of; -1 while no total is known.
    int Percent() const { return m_percent; }

    // Whole percent of total done; -1 when total is 0 (nothing known yet).
    static int PercentOf(std::uint64_t done, std::uint64_t total);

public slots:
    void RequestCancel();

signals:
    void progressed(int percent);
    void committed();
    void finished();

private:
    void ReportFromWorker(std::uint64_t done, std::uint64_t total);
    void CommitFromWorker();
    void OnWorkerFinished();
    void WaitForEnd(bool quiet, std::chrono::milliseconds limit);

    LongOperationWork m_work;
    tavrisk::core::OperationContext m_context;
    std::unique_ptr<QThread> m_thread;
    std::exception_ptr m_failure;  // written by the worker, read after it ended
    int m_lastPostedPercent = -2;  // worker side: what was last sent to the UI thread
    int m_percent = -1;            // UI side
    bool m_finished = false;
};

// Runs work as described at the top; returns when it has ended and throws
// what it threw. The dialog is owned by MessageBoxOwner(), lifts the wait
// cursor while it is up and puts it back afterwards.
void RunWithProgressDialog(const LongOperationRequest& request, const LongOperationWork& work,
                           std::chrono::milliseconds showDelay = kProgressDialogDelay);
