#pragma once
// Internal: finding and opening the last block of an open carrier, and
// checking that a block unlocked earlier is still the carrier's last one.

#include "core/carrier.h"

namespace tavrisk::core::detail {

// Errors: ReadFailed, NoHiddenData, WrongPassword.
Result<UnlockedBlock> UnlockOpenCarrier(int fd, const std::string& path, std::string_view typedPassword);

// CarrierChanged unless the carrier's size and last block are exactly those
// of block (and its password still opens it); ReadFailed on a read error;
// InvalidArgument when block's payload range lies outside its block.
Error VerifyStillUnlocked(int fd, const std::string& path, const UnlockedBlock& block);

} // namespace tavrisk::core::detail
