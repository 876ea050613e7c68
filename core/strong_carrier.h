#pragma once
// Internal: the strong block on a carrier file. Preparing one (checks, key
// derivation, all before any write), writing it at an offset through the
// chunk encryption, and on the reading side unlocking it (the first chunk
// must authenticate), checking it is still the one unlocked, and streaming
// its content with every chunk and the final tag verified.

#include "core/carrier_block_writer.h"
#include "core/carrier_unlocked.h"

#include <functional>
#include <span>

namespace tavrisk::core::detail {

// Errors: InvalidArgument (password not 8..1023 bytes, zero byte in text),
// PayloadTooLarge, OutOfMemory (key derivation), and for a file NameTooLong
// and those of OpenRegularFile.
Result<PreparedBlock> PrepareStrongTextBlock(std::string_view password, std::string_view text);
Result<PreparedBlock> PrepareStrongFileBlock(std::string_view password, const FileToHide& file);

// The whole strong block at offset, no flush (see WriteBlockAt).
Error WriteStrongBlockAt(int carrierFd, std::uint64_t offset, const PreparedBlock& block,
                         const std::string& carrierPath);

// The strong block at where, opened with typedPassword: NoHiddenData for a
// malformed block or a cost out of bounds, WrongPassword when the first chunk
// does not authenticate under the derived key.
Result<UnlockedBlock> UnlockStrongBlock(int fd, std::uint64_t size, const std::string& path,
                                        const BlockLocation& where, std::string_view typedPassword);

// As VerifyStillUnlocked, with the key kept in block instead of a new derivation.
Error VerifyStrongStillUnlocked(int fd, std::uint64_t size, const std::string& path, const UnlockedBlock& block);

// The hidden text, once every chunk has been verified. DataDamaged otherwise.
Result<std::string> ReadStrongText(int fd, const std::string& path, const UnlockedBlock& block);

// Decrypts every chunk in order and hands sink the content bytes of each (a
// span into a buffer wiped after); DataDamaged (with the carrier's path) when
// any chunk or the final tag fails, sink's error as it is.
Error ForEachStrongContentPiece(int carrierFd, const std::string& carrierPath, const UnlockedBlock& block,
                                const std::function<Error(std::span<const std::uint8_t>)>& sink);

} // namespace tavrisk::core::detail
