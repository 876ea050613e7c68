/*
 * Maps each Status to the short English phrase that logs and the command line show. The switch has
 * no default label, so -Wswitch can warn when Status gains a value that has no case here.
 */
#include "core/result.h"

namespace tavrisk::core {

const char* StatusName(Status status)
{
    switch (status) {
    case Status::Ok: return "success";
    case Status::NoHiddenData: return "no hidden data";
    case Status::WrongPassword: return "wrong password";
    case Status::OpenFailed: return "cannot open";
    case Status::ReadFailed: return "read failed";
    case Status::WriteFailed: return "write failed";
    case Status::NotRegularFile: return "not a regular file";
    case Status::SameFile: return "same file as the carrier";
    case Status::TargetExists: return "target exists";
    case Status::PayloadTooLarge: return "data too large for a block";
    case Status::NameTooLong: return "file name longer than 255 bytes";
    case Status::SourceChanged: return "file changed while it was read";
    case Status::CarrierChanged: return "carrier changed since it was unlocked";
    case Status::InvalidArgument: return "invalid argument";
    case Status::OutOfMemory: return "out of memory";
    case Status::DataDamaged: return "hidden data damaged or altered";
    case Status::NotAFolder: return "not a folder";
    case Status::PseudoFileSystem: return "on a kernel pseudo file system";
    case Status::Busy: return "locked by another program";
    case Status::Cancelled: return "cancelled";
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Status.
    return "unknown status";
}

} // namespace tavrisk::core
