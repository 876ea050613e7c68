#pragma once
// How long a carrier operation waits while another program holds the
// carrier's lock. Anyone who can read a picture can lock it, so no operation
// waits for ever: past the limit it fails with Busy and nothing changed.

#include <chrono>
#include <functional>
#include <string>

namespace tavrisk::core {

inline constexpr std::chrono::milliseconds kDefaultLockWait{10000};

struct LockWait {
    std::chrono::milliseconds limit = kDefaultLockWait; // 0: give up at once
    // Called with the carrier's path each time the lock is not free at once,
    // before the wait begins (a command-line tool tells its user here).
    std::function<void(const std::string& path)> onWaiting;
};

} // namespace tavrisk::core
