#pragma once
// Wiping secrets (passwords, unscrambled payload) from memory the core owns
// before it is freed, in a way the compiler may not drop as a dead store.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrisk::core::detail {

void SecureWipe(void* data, std::size_t size);

// The whole allocation, not only the used part, then empty.
void SecureWipe(std::string& text);
void SecureWipe(std::vector<std::uint8_t>& bytes);

// Appends to text; when it must grow, the old allocation is wiped rather than
// left behind in freed memory.
void AppendWiping(std::string& text, std::span<const std::uint8_t> bytes);

// Wipes the object it guards when the scope ends, on every path.
template <class T>
class WipeOnExit {
public:
    explicit WipeOnExit(T& object) : m_object(object) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { SecureWipe(m_object); }

private:
    T& m_object;
};

} // namespace tavrisk::core::detail
