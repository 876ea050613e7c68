#include "core/secure_wipe.h"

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

} // namespace tavrisk::core::detail
