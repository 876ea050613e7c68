#pragma once
// Seams for tests that must provoke a failure no real file can be made to
// produce on demand (a file shrinking between its stat and its read, an I/O
// error in the middle of moving a block). Production code never sets them.

#include <cstdint>
#include <string>

namespace tavrisk::core::testing {

struct CarrierTestHooks {
    // Runs after the file to hide was opened and its length taken, before it is read.
    void (*afterSourceOpened)(const std::string& path) = nullptr;
    // A nonzero errno returned here fails the move step of ReplaceLastBlock.
    int (*failReplaceMove)() = nullptr;
    // Old blocks up to this size are kept in memory while they are replaced,
    // larger ones in an unlinked temporary file.
    std::uint64_t replaceMemoryStashLimit = std::uint64_t{8} << 20;
};

CarrierTestHooks& TestHooks();

} // namespace tavrisk::core::testing
