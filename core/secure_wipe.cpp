/*
 * Wipes secrets with explicit_bzero, which the compiler may not drop. The string and vector
 * overloads first grow to their capacity, so stale bytes beyond the size are wiped too, and then
 * leave the object empty.
 */
#include "core/secure_wipe.h"

#include <algorithm>
#include <string.h>

namespace tavrisk::core::detail {

void SecureWipe(void* data, std::size_t size)
{
    if (data != nullptr && size != 0)
        ::explicit_bzero(data, size);
}

void SecureWipe(std::string& text)
{
    // Bytes between size() and capacity() may still hold an earlier, longer value.
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size());
    text.clear();
}

void SecureWipe(std::vector<std::uint8_t>& bytes)
{
    bytes.resize(bytes.capacity());
    SecureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

void AppendWiping(std::string& text, std::span<const std::uint8_t> bytes)
{
    if (text.size() + bytes.size() > text.capacity()) {
        std::string bigger;
        // At least doubles the capacity. Example: size 10 and capacity 15, appending 10 bytes,
        // reserves max(20, 30) = 30.
        bigger.reserve(std::max(text.size() + bytes.size(), 2 * text.capacity()));
        bigger.append(text);
        // The old buffer is wiped before the swap. bigger then holds the emptied old buffer, which
        // is freed at the end of this scope.
        SecureWipe(text);
        text.swap(bigger);
    }
    text.append(bytes.begin(), bytes.end());
}

} // namespace tavrisk::core::detail
