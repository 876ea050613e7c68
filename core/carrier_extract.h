#pragma once
// Internal: extraction with the way its output waits until complete chosen by
// the caller, so the fallback for file systems without O_TMPFILE can be
// exercised where O_TMPFILE works.

#include "core/carrier.h"

namespace tavrisk::core::detail {

enum class PendingOutput {
    Unnamed, // O_TMPFILE, linked into place when complete; Named where the file system has none
    Named,   // a temporary name in the folder, owner only, renamed into place
};

Result<std::string> ExtractHiddenFileVia(PendingOutput output, const std::string& carrierPath,
                                         const UnlockedBlock& block, const std::string& folder, bool overwrite,
                                         const LockWait& lockWait, OperationContext* context);

} // namespace tavrisk::core::detail
