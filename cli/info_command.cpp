#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/messages.h"

#include <string>

namespace tavrisk::cli {

namespace {

// The kind as a reader sees it: for a legacy block only 0x31 is text, any
// other type byte is read as a file; a strong block keeps that inside its
// ciphertext.
const char* KindName(const core::BlockSummary& block)
{
    if (block.strong)
        return "strong (text or file: only the password tells)";
    return block.typeByte == core::kTextBlockType ? "legacy text" : "legacy file";
}

} // namespace

int RunInfo(const CommandLine& commandLine)
{
    auto blocks = core::ListBlocks(commandLine.carrier);
    if (!blocks)
        return Fail(blocks.error());
    if (blocks->empty()) {
        PrintMessage(kNoHiddenData);
        return kExitSuccess;
    }
    std::size_t number = 1;
    for (const core::BlockSummary& block : *blocks) {
        PrintMessage(std::to_string(number++) + ": " + KindName(block) + ", offset " +
                     std::to_string(block.offset) + ", length " + std::to_string(block.length));
    }
    return kExitSuccess;
}

} // namespace tavrisk::cli
