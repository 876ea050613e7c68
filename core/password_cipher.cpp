// The two ciphers of a block: the fixed-key password encoding and the XOR
// scramble with the plain password, plus the typed-password check.

#include "core/block_format.h"
#include "core/secure_wipe.h"

#include <algorithm>

namespace tavrisk::core {

namespace {

// Key positions past the 12-character key count as zero (only blocks that
// this system never writes have n > 12).
std::uint8_t KeyByte(std::size_t i)
{
    return i < kPasswordKey.size() ? static_cast<std::uint8_t>(kPasswordKey[i]) : 0;
}

} // namespace

void EncodePassword(std::span<std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((bytes[i] + kEncodingOffset) & 0xFF) ^ KeyByte(i);
}

void DecodePassword(std::span<std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(((bytes[i] ^ KeyByte(i)) - kEncodingOffset) & 0xFF);
}

void ScrambleWithPassword(std::span<std::uint8_t> bytes, std::string_view password,
                          std::uint64_t startIndex)
{
    // The four key bytes, a missing position being zero (short typed passwords).
    std::uint8_t key[kScramblePeriod] = {};
    for (std::size_t i = 0; i < kScramblePeriod && i < password.size(); ++i)
        key[i] = static_cast<std::uint8_t>(password[i]);
    std::size_t phase = static_cast<std::size_t>(startIndex % kScramblePeriod);
    for (auto& byte : bytes) {
        byte ^= key[phase];
        phase = (phase + 1) % kScramblePeriod;
    }
    detail::SecureWipe(key, sizeof key);
}

bool IsValidNewPassword(std::string_view password)
{
    return password.size() >= kMinNewPasswordLength && password.size() <= kMaxNewPasswordLength;
}

bool CheckPassword(std::span<const std::uint8_t> blockHead, std::string_view typed)
{
    if (blockHead.size() < 2 || typed.empty())
        return false;
    const std::size_t n = blockHead[1];
    if (blockHead.size() < 2 + n)
        return false;
    std::uint8_t stored[kMaxStoredPasswordLength];
    std::copy_n(blockHead.begin() + 2, n, stored);
    const std::span<std::uint8_t> copy(stored, n);
    ScrambleWithPassword(copy, typed, 0);
    DecodePassword(copy);
    // The decoded password ends after n bytes or at its first zero byte.
    const auto end = std::find(copy.begin(), copy.end(), std::uint8_t{0});
    const std::string_view decoded(reinterpret_cast<const char*>(copy.data()),
                                   static_cast<std::size_t>(end - copy.begin()));
    const bool passed = decoded == typed;
    detail::SecureWipe(stored, sizeof stored); // the decoded stored password
    return passed;
}

} // namespace tavrisk::core
