#pragma once
// A reader and a writer of strong blocks written from the README's "Strong
// block format" table alone, calling libsodium directly: nothing here comes
// from the core, so a drift of the core's format from the published one
// shows as a disagreement between the two.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk::format_test {

using Bytes = std::vector<std::uint8_t>;

struct StrongPayload {
    std::uint8_t kind = 0x31; // 0x31 text, 0x32 file
    std::string name;         // file only
    Bytes content;
};

// The block occupying all of block (type byte to magic), opened with
// password; nullopt when anything the table demands does not hold.
std::optional<StrongPayload> ReadStrongBlock(std::span<const std::uint8_t> block, std::string_view password);

// A whole block for payload under password with the given Argon2id cost and salt.
Bytes WriteStrongBlock(const StrongPayload& payload, std::string_view password, std::uint32_t passes,
                       std::uint32_t memoryKiB, const std::uint8_t (&salt)[16]);

// The last block of a carrier (from its trailer), or an empty span.
std::span<const std::uint8_t> LastBlock(std::span<const std::uint8_t> carrier);

} // namespace tavrisk::format_test
