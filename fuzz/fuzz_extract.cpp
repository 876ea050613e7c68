// Unlocking an arbitrary carrier with an arbitrary password and extracting
// what it holds into a scratch folder: the one file lands inside that folder
// under a safe name with the right content, nothing else is created, and
// nothing outside the folder (the carrier, a file beside it) changes.

#include "core/block_format.h"
#include "core/carrier.h"
#include "fuzz_support.h"

using namespace tavrisk;
using namespace tavrisk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fuzz input is split into a password and the carrier's bytes.
    const auto [password, carrierBytes] = SplitInput(std::span(data, size));
    const Bytes original(carrierBytes.begin(), carrierBytes.end());

    const std::string root = FreshFolder("extract");
    const std::string carrier = root + "/carrier.jpg";
    const std::string neighbour = root + "/neighbour.txt";
    const std::string out = root + "/out";
    WriteFile(carrier, original);
    const Bytes neighbourBytes = {'k', 'e', 'e', 'p'};
    WriteFile(neighbour, neighbourBytes);
    // The output folder starts empty, so the later one-file and nothing-extracted checks see only
    // what extraction made.
    FreshFolder("extract/out");
    // Taken after every set-up step, so the final comparison catches any entry created beside the
    // output folder.
    const std::vector<std::string> rootNames = ListFolder(root);

    const auto unlocked = core::UnlockLastBlock(carrier, password);
    if (unlocked.ok()) {
        const auto& block = *unlocked;
        // The unlocked block must be the carrier's last: its start plus length reaches the file's
        // end.
        Check(block.location.start + block.location.length == original.size(), "unlocked block ends the carrier");
        Check(block.payloadOffset + block.payloadLength + core::kTrailerSize == original.size(), "payload range");
        // The same block in memory must agree with the file-based reading.
        const auto inMemory = core::UnpackBlock(std::span(original).subspan(block.location.start), password);
        Check(inMemory.has_value(), "an unlocked block unpacks in memory");
        Check(inMemory->kind == block.kind, "same kind either way");
        if (block.kind == core::BlockKind::Text) {
            const auto text = core::ReadHiddenText(carrier, block);
            Check(text.ok() && *text == inMemory->text, "same text either way");
        } else {
            Check(inMemory->fileName == block.fileName, "same name either way");
            const auto written = core::ExtractHiddenFile(carrier, block, out, false);
            Check(written.ok(), "extraction into an empty folder works");
            const std::string name = core::SanitizedFileName(block.fileName);
            Check(*written == out + "/" + name, "written under the sanitized name in the folder");
            Check(ListFolder(out) == std::vector<std::string>{name}, "exactly one file in the folder");
            // The expected content is rebuilt independently. Skip the block's first 2 bytes, drop
            // the trailer and unscramble with the password. contentOffset counts from the block's
            // start, hence the -2; for example, a block at 100 with contentOffset 20 has its
            // content at index 18 of plain.
            Bytes plain(original.begin() + static_cast<std::ptrdiff_t>(block.location.start + 2),
                        original.end() - static_cast<std::ptrdiff_t>(core::kTrailerSize));
            core::ScrambleWithPassword(plain, password);
            const auto content = std::span(plain).subspan(static_cast<std::size_t>(inMemory->contentOffset - 2));
            Check(ReadFile(*written) == Bytes(content.begin(), content.end()), "extracted content is the block's");
            // Again, without overwrite: refused, nothing changes.
            Check(core::ExtractHiddenFile(carrier, block, out, false).status() == core::Status::TargetExists,
                  "existing target kept");
        }
    } else {
        const auto status = unlocked.status();
        // An empty password may be refused as an invalid argument; any other password must fail
        // for lack of data or a wrong password.
        Check(status == core::Status::NoHiddenData || status == core::Status::WrongPassword
                  || (status == core::Status::InvalidArgument && password.empty()),
              "a failed unlock says why");
        // A failed unlock must leave no partial file behind.
        Check(ListFolder(out).empty(), "nothing extracted");
    }
    // Whatever path was taken, the carrier, the neighbour file and the folder listing stay as they
    // were before the unlock.
    Check(ListFolder(root) == rootNames, "nothing created beside the folder");
    Check(ReadFile(carrier) == original, "carrier unchanged");
    Check(ReadFile(neighbour) == neighbourBytes, "neighbour unchanged");
    return 0;
}
