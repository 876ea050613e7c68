#pragma once
// Internal: finding and opening the last block of an open carrier, and
// checking that a block unlocked earlier is still the carrier's last one.

#include "core/carrier.h"
#include "core/carrier_pending.h"

namespace tavrisk::core::detail {

// size is the carrier's size as its readers see it (see OpenCarrierForReading).
// Errors: ReadFailed, NoHiddenData, WrongPassword.
Result<UnlockedBlock> UnlockOpenCarrier(int fd, std::uint64_t size, const std::string& path,
                                        std::string_view typedPassword);

// CarrierChanged unless the carrier's size and last block are exactly those
// of block (and its password still opens it); ReadFailed on a read error;
// InvalidArgument when block's payload range lies outside its block.
Error VerifyStillUnlocked(int fd, std::uint64_t size, const std::string& path, const UnlockedBlock& block);

// The carrier open for reading under its shared lock, once VerifyStillUnlocked
// found block still its last; or the error of either step.
Result<ReadableCarrier> OpenStillUnlocked(const std::string& path, const UnlockedBlock& block,
                                          const LockWait& lockWait);

// The carrier's current size, or ReadFailed.
Result<std::uint64_t> CurrentSize(int fd, const std::string& path);

} // namespace tavrisk::core::detail
