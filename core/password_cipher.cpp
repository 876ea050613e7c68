// The two ciphers of a block: the fixed-key password encoding and the XOR
// scramble with the plain password, plus the typed-password check.

#include "core/block_format.h"
#include "core/secure_wipe.h"

#include <algorithm>
#include <cstring>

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
    std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    // Bring the phase to zero byte by byte, then XOR eight bytes at a time with
    // the key laid out twice: the period divides eight, so every word sees the
    // same pattern. This runs at memory speed on large payloads.
    while (left > 0 && phase != 0) {
        *data++ ^= key[phase];
        phase = (phase + 1) % kScramblePeriod;
        --left;
    }
    std::uint8_t pattern[8];
    for (std::size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = key[i % kScramblePeriod];
    std::uint64_t word = 0;
    std::uint64_t keyWord;
    std::memcpy(&keyWord, pattern, sizeof keyWord);
    for (; left >= sizeof word; left -= sizeof word, data += sizeof word) {
        std::memcpy(&word, data, sizeof word);
        word ^= keyWord;
        std::memcpy(data, &word, sizeof word);
    }
    for (std::size_t i = 0; i < left; ++i)
        data[i] ^= key[i % kScramblePeriod];
    detail::SecureWipe(key, sizeof key);
    detail::SecureWipe(pattern, sizeof pattern);
    detail::SecureWipe(&keyWord, sizeof keyWord);
    detail::SecureWipe(&word, sizeof word);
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
