// Hiding: append a new text or file block to a carrier under its lock.

#include "core/carrier.h"
#include "core/carrier_block_writer.h"
#include "core/strong_carrier.h"

#include <cerrno>
#include <fcntl.h>

namespace tavrisk::core {

using namespace detail;

void PrepareProcessForCarrierWrites()
{
    IgnoreFileSizeSignal();
}

namespace {

Error AppendPrepared(const std::string& carrierPath, Result<PreparedBlock>& prepared, const LockWait& lockWait)
{
    if (!prepared)
        return prepared.error();
    PrepareProcessForCarrierWrites();
    // Written at the size read under the lock, so no O_APPEND is needed. Read
    // access lets an interrupted replacement be completed first; a carrier the
    // user may only write still takes a block.
    auto carrier = OpenRegularFile(carrierPath, O_RDWR);
    if (!carrier && carrier.error().osError == EACCES)
        carrier = OpenRegularFile(carrierPath, O_WRONLY);
    if (!carrier)
        return carrier.error();
    if (IsSameFile(*prepared, carrier->info))
        return Failure(Status::SameFile, carrierPath);
    FileLock lock;
    if (auto error = lock.Acquire(carrier->fd.get(), true, carrierPath, lockWait); !error)
        return error;
    // Never append behind the torn tail of an operation that was killed.
    if (auto error = RepairCarrier(carrier->fd.get(), carrierPath); !error)
        return error;
    return AppendBlock(carrier->fd.get(), *prepared, carrierPath);
}

} // namespace

Error HideText(const std::string& carrierPath, std::string_view password, std::string_view text,
               BlockCipher cipher, const LockWait& lockWait)
{
    return GuardMemory([&]() -> Error {
        auto prepared = cipher == BlockCipher::Strong ? PrepareStrongTextBlock(password, text)
                                                      : PrepareTextBlock(password, text);
        return AppendPrepared(carrierPath, prepared, lockWait);
    });
}

Error HideFile(const std::string& carrierPath, std::string_view password, const FileToHide& file,
               BlockCipher cipher, const LockWait& lockWait)
{
    return GuardMemory([&]() -> Error {
        auto prepared = cipher == BlockCipher::Strong ? PrepareStrongFileBlock(password, file)
                                                      : PrepareFileBlock(password, file);
        return AppendPrepared(carrierPath, prepared, lockWait);
    });
}

} // namespace tavrisk::core
