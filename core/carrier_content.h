#pragma once
// Internal: the hidden content of an unlocked block read piece by piece, for
// whoever writes it somewhere (a file being extracted, a stream).

#include "core/carrier.h"

#include <functional>
#include <span>
#include <string>

namespace tavrisk::core::detail {

using PieceSink = std::function<Error(std::span<const std::uint8_t> piece)>;

// Hands sink the content of block in order, in pieces of at most 1 MiB
// (spans into a buffer wiped after): a text up to its first zero byte, a
// file's content whole. A strong block's chunks are each verified before
// their content is handed over, those after a text's zero byte too, and the
// final tag at the end (DataDamaged otherwise). The caller holds the carrier
// open and has checked the block is still its last (VerifyStillUnlocked).
// Ends at sink's first error, returned as it is.
Error ForEachContentPiece(int carrierFd, const std::string& carrierPath, const UnlockedBlock& block,
                          const PieceSink& sink);

} // namespace tavrisk::core::detail
