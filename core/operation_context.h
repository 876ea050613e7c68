#pragma once
// How a long carrier operation (hide, replace, extract, reading a text) tells
// its caller how far it has got, and how the caller asks it to stop. The
// caller owns one context per operation and passes it in; an operation given
// none reports nothing and never stops early.
//
// Threads: the operation runs on one thread and calls the progress callback
// there, at most once per buffer. RequestCancel may be called from any thread
// and from a signal handler (it only stores to a lock-free atomic). The
// operation checks for a cancel request between buffers; a cancelled
// operation returns Status::Cancelled and leaves the carrier and the target
// folder exactly as a failure does (rolled back, no partial file).
//
// A replacement that has started moving its new block over the old one can
// no longer stop (the move is what makes it safe): it marks the context
// committed, calls the commit callback once, ignores cancel requests from
// then on and finishes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace tavrisk::core {

class OperationContext {
public:
    // Bytes done of bytes total; total is the operation's whole work (it may
    // grow once, e.g. when a key derivation is followed by the data).
    using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;
    using CommitCallback = std::function<void()>;

    OperationContext() = default;
    explicit OperationContext(ProgressCallback progress, CommitCallback commit = {})
        : m_progress(std::move(progress)), m_commit(std::move(commit)) {}
    OperationContext(const OperationContext&) = delete;
    OperationContext& operator=(const OperationContext&) = delete;

    // Caller side ------------------------------------------------------------

    // Asks the operation to stop at its next check. Async-signal-safe.
    void RequestCancel() noexcept { m_cancel.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const noexcept { return m_cancel.load(std::memory_order_relaxed); }
    // True once the operation can no longer be cancelled.
    bool Committed() const noexcept { return m_committed.load(std::memory_order_acquire); }

    // Operation side ---------------------------------------------------------

    // True when the operation should stop now: a cancel was asked for and it
    // has not committed.
    bool ShouldStop() const noexcept { return CancelRequested() && !Committed(); }
    void Report(std::uint64_t done, std::uint64_t total) const
    {
        if (m_progress)
            m_progress(done, total);
    }
    // From here on the operation finishes whatever is asked.
    void Commit()
    {
        if (m_committed.exchange(true, std::memory_order_acq_rel))
            return;
        if (m_commit)
            m_commit();
    }

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "RequestCancel must be async-signal-safe");
    ProgressCallback m_progress;
    CommitCallback m_commit;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_committed{false};
};

} // namespace tavrisk::core
