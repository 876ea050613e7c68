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
    // Runs before each read of the file to hide, with the offset about to be
    // read (for a strong block on the thread that reads ahead); a nonzero
    // errno returned here fails that read.
    int (*beforeSourceRead)(const std::string& path, std::uint64_t offset) = nullptr;
    // Runs at named points of a modifying operation: "recorded" (the pending
    // note is on the carrier, no block byte written yet), "written" (the new
    // block is written and flushed, the note still there), "moving" (replace:
    // the complete new block waits at its copy, about to move over the old one).
    void (*atStep)(const char* step, const std::string& carrierPath) = nullptr;
    // A nonzero errno returned here fails the move step of ReplaceLastBlock.
    int (*failReplaceMove)() = nullptr;
    // Old blocks up to this size are kept in memory while they are replaced,
    // larger ones in an unlinked temporary file.
    std::uint64_t replaceMemoryStashLimit = std::uint64_t{8} << 20;
};

CarrierTestHooks& TestHooks();

} // namespace tavrisk::core::testing
