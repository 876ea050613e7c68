#include "framework/long_operation.h"

#include "framework/message_box.h"
#include "framework/progress_dialog.h"
#include "framework/wait_cursor.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <utility>

CLongOperation::CLongOperation(LongOperationWork work, QObject* parent)
    : QObject(parent),
      m_work(std::move(work)),
      m_context([this](std::uint64_t done, std::uint64_t total) { ReportFromWorker(done, total); },
                [this] { CommitFromWorker(); })
{
}

CLongOperation::~CLongOperation()
{
    if (m_thread && m_thread->isRunning()) {
        m_context.RequestCancel();
        m_thread->wait();
    }
}

void CLongOperation::Start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] {
        try {
            m_work(m_context);
        } catch (...) {
            m_failure = std::current_exception();
        }
    }));
    // Emitted on the worker as it ends; heard here on the UI thread.
    connect(m_thread.get(), &QThread::finished, this, &CLongOperation::OnWorkerFinished, Qt::QueuedConnection);
    m_thread->start();
}

int CLongOperation::PercentOf(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return -1;
    if (done >= total)
        return 100;
    // done < total here, so done * 100 only overflows for totals beyond 2^57.
    return total > (UINT64_MAX / 100) ? static_cast<int>(done / (total / 100))
                                      : static_cast<int>(done * 100 / total);
}

void CLongOperation::ReportFromWorker(std::uint64_t done, std::uint64_t total)
{
    // Called once per buffer: only a change of the whole percentage crosses
    // to the UI thread, at most about a hundred times per operation.
    const int percent = PercentOf(done, total);
    if (percent == m_lastPostedPercent)
        return;
    m_lastPostedPercent = percent;
    QMetaObject::invokeMethod(
        this,
        [this, percent] {
            m_percent = percent;
            emit progressed(percent);
        },
        Qt::QueuedConnection);
}

void CLongOperation::CommitFromWorker()
{
    QMetaObject::invokeMethod(this, [this] { emit committed(); }, Qt::QueuedConnection);
}

void CLongOperation::OnWorkerFinished()
{
    m_finished = true;
    emit finished();
}

void CLongOperation::RequestCancel()
{
    m_context.RequestCancel();
}

void CLongOperation::WaitForEnd(bool quiet, std::chrono::milliseconds limit)
{
    if (m_finished)
        return;
    QEventLoop loop;
    connect(this, &CLongOperation::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    if (quiet) {
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(limit);
    }
    // A busy window's input waits for it: user input stays queued meanwhile
    // and reaches the windows once the work is over (or the dialog is up).
    loop.exec(quiet ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    if (m_finished)
        m_thread->wait();  // it has signalled its end; this only joins it
}

bool CLongOperation::WaitQuietly(std::chrono::milliseconds limit)
{
    WaitForEnd(true, limit);
    return m_finished;
}

void CLongOperation::Wait()
{
    WaitForEnd(false, {});
}

void CLongOperation::RethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void RunWithProgressDialog(const LongOperationRequest& request, const LongOperationWork& work,
                           std::chrono::milliseconds showDelay)
{
    CLongOperation operation(work);
    operation.Start();
    if (!operation.WaitQuietly(showDelay)) {
        const OverrideCursorLift lift;
        CProgressDialog dialog(request.label, request.cancellable, MessageBoxOwner());
        dialog.SetPercent(operation.Percent());
        if (operation.Committed())
            dialog.DisableCancel();
        QObject::connect(&operation, &CLongOperation::progressed, &dialog, &CProgressDialog::SetPercent);
        QObject::connect(&operation, &CLongOperation::committed, &dialog, &CProgressDialog::DisableCancel);
        QObject::connect(&dialog, &CProgressDialog::cancelRequested, &operation, &CLongOperation::RequestCancel);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        operation.Wait();
        dialog.hide();
    }
    operation.RethrowFailure();
}
