#pragma once
// Internal: the stages of streaming a strong block run on their own threads
// where they can, so the cipher's CPU time overlaps with reading the file to
// hide and with copying into the page cache. Each stage hands buffers over a
// small ring; where no thread can be started, the work runs on the caller's
// thread in the same order.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace tavrisk::core::detail {

// Asks the kernel to start writing back a range just written, so the disk
// works meanwhile and the closing flush finds little left to do. Only a hint:
// errors show up at the flush.
void StartWriteback(int fd, std::uint64_t offset, std::uint64_t length);

// A few buffers passed in order between the caller and one worker thread.
// work(buffer, index) runs on the worker for each index from 0 to count - 1:
// as a producer (Source) it fills the buffer the caller then Takes; as a
// consumer (Sink) it drains the buffer the caller Gave. work returns 0 or an
// errno; after a failure no further work runs and the error is kept.
class BufferRing {
public:
    enum class Direction { Source, Sink };
    using Work = std::function<int(std::span<std::uint8_t> buffer, std::uint64_t index)>;

    BufferRing(Direction direction, std::size_t bufferSize, std::uint64_t count, Work work);
    BufferRing(const BufferRing&) = delete;
    BufferRing& operator=(const BufferRing&) = delete;
    ~BufferRing(); // stops the worker; buffers are wiped (they may hold plaintext)

    // Source: the next filled buffer, empty when the worker failed. The buffer
    // stays the caller's until the next Take.
    std::span<std::uint8_t> Take();
    // Sink: a free buffer to fill, then Give(length) queues its first bytes.
    std::span<std::uint8_t> Free();
    void Give(std::size_t length);
    // Waits for the worker to finish; 0 or its first errno.
    int Finish();
    int Error();

private:
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::size_t length = 0;
        bool full = false;
    };
    void Run();

    Direction m_direction;
    std::uint64_t m_count;
    Work m_work;
    std::vector<Slot> m_slots;
    std::uint64_t m_next = 0;     // the caller's next index
    bool m_holding = false;       // Source: the caller holds the slot before m_next
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    int m_error = 0;
    std::thread m_thread;         // not joinable: the caller runs the work itself
};

} // namespace tavrisk::core::detail
