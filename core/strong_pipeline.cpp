/*
 * Passes fixed-size buffers in index order between the caller and one worker thread over three
 * slots, each with a full flag guarded by one mutex and condition variable. For a source the
 * worker fills slots and the caller Takes them; for a sink the caller fills a Free slot and Gives
 * it, and the worker drains it. Index i always uses slot i % 3, so both sides walk the ring in
 * step. Without a thread, Take and Give run the work inline, and the first nonzero errno stops all
 * further work.
 */
#include "core/strong_pipeline.h"

#include "core/secure_wipe.h"

#include <fcntl.h>
#include <system_error>

namespace tavrisk::core::detail {

namespace {

constexpr std::size_t kSlots = 3; // one with the caller, one with the worker, one spare

} // namespace

// Starts writeback of the range without waiting for it to finish, and the return value is ignored.
void StartWriteback(int fd, std::uint64_t offset, std::uint64_t length)
{
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

BufferRing::BufferRing(Direction direction, std::size_t bufferSize, std::uint64_t count, Work work)
    : m_direction(direction), m_count(count), m_work(std::move(work)), m_slots(kSlots)
{
    for (Slot& slot : m_slots)
        slot.bytes.resize(bufferSize);
    // The thread starts only after every slot is sized, since Run uses the slots at once.
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the caller does the work in Take and Give.
    }
}

BufferRing::~BufferRing()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker waiting in Run sees it when woken and returns before its
        // next piece of work.
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Wiped only after the join, so the worker can no longer be using them.
    for (Slot& slot : m_slots)
        SecureWipe(slot.bytes);
}

std::span<std::uint8_t> BufferRing::Take()
{
    const std::uint64_t index = m_next++;
    // The slot the caller has held since the last Take. For index 0 this is slot 2, but m_holding
    // is still false then, so nothing is released.
    Slot& previous = m_slots[(index + kSlots - 1) % kSlots];
    Slot& slot = m_slots[index % kSlots];
    if (!m_thread.joinable()) {
        // Inline path: the error is sticky, so after one failure every later Take returns an empty
        // span without calling work.
        if (m_error == 0)
            m_error = m_work(slot.bytes, index);
        return m_error == 0 ? std::span(slot.bytes) : std::span<std::uint8_t>();
    }
    std::unique_lock lock(m_mutex);
    if (m_holding)
        previous.full = false; // the caller is done with it
    m_holding = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return slot.full || m_error != 0; });
    return slot.full ? std::span(slot.bytes) : std::span<std::uint8_t>();
}

std::span<std::uint8_t> BufferRing::Free()
{
    // Without a thread no slot is ever marked full, so the wait below returns at once.
    Slot& slot = m_slots[m_next % kSlots];
    std::unique_lock lock(m_mutex);
    // After a failure the worker is gone; the caller learns of it at Give.
    m_changed.wait(lock, [&] { return !slot.full || m_error != 0; });
    return slot.bytes;
}

void BufferRing::Give(std::size_t length)
{
    const std::uint64_t index = m_next++;
    Slot& slot = m_slots[index % kSlots];
    slot.length = length;
    if (!m_thread.joinable()) {
        if (m_error == 0)
            m_error = m_work(std::span(slot.bytes).first(length), index);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        slot.full = true;
    }
    m_changed.notify_all();
}

int BufferRing::Finish()
{
    if (m_direction == Direction::Sink && m_thread.joinable()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] {
            for (const Slot& slot : m_slots)
                if (slot.full && m_error == 0)
                    return false;
            return true;
        });
    }
    return Error();
}

int BufferRing::Error()
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

void BufferRing::Run()
{
    for (std::uint64_t index = 0; index < m_count; ++index) {
        Slot& slot = m_slots[index % kSlots];
        {
            // A source waits for an empty slot, a sink for a full one.
            const bool wantFull = m_direction == Direction::Sink;
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return slot.full == wantFull || m_stop; });
            if (m_stop)
                return; // the caller gave up: what is left is not wanted
        }
        const auto buffer = m_direction == Direction::Sink ? std::span(slot.bytes).first(slot.length)
                                                           : std::span(slot.bytes);
        const int error = m_work(buffer, index);
        {
            const std::lock_guard lock(m_mutex);
            if (error != 0)
                m_error = error;
            // A source marks the slot full for Take, and a sink marks it empty for Free. After a
            // failure the slot is left empty, and Take wakes on m_error instead.
            slot.full = m_direction == Direction::Source && error == 0;
        }
        m_changed.notify_all();
        if (error != 0)
            return;
    }
}

} // namespace tavrisk::core::detail
