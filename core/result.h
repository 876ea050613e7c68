#pragma once
// Outcome of a carrier operation: a status code, the OS error number (errno)
// when the cause was a system call, and the path it concerned. The core never
// throws across its API; callers turn these into the user's words.

#include <string>
#include <utility>
#include <variant>

namespace tavrisk::core {

enum class Status {
    Ok,
    NoHiddenData,      // no block at the end, or a malformed trailer
    WrongPassword,     // a block is there but the typed password does not open it
    OpenFailed,        // path could not be opened or examined (osError says why)
    ReadFailed,        // reading path failed part way (osError)
    WriteFailed,       // writing, truncating or flushing path failed (osError); carrier rolled back
    NotRegularFile,    // path is a folder, FIFO, device, ...: refused before any I/O
    SameFile,          // the extraction target is the carrier itself
    TargetExists,      // the extraction target exists and overwriting was not asked for
    PayloadTooLarge,   // the block would not fit the signed 32-bit length word
    NameTooLong,       // the file name is longer than 255 bytes
    SourceChanged,     // the file to hide changed its length while it was read
    CarrierChanged,    // the carrier changed between unlocking and acting on its last block
    InvalidArgument,   // password or text not acceptable (empty password, zero byte in text, ...)
    OutOfMemory,
    DataDamaged,       // a strong block failed its check part way (altered or cut short): nothing produced
    NotAFolder,        // the extraction folder exists but is not a folder
    PseudoFileSystem,  // path lies on a kernel file system (proc, sysfs, ...): refused before any I/O
    Busy,              // another program kept the carrier locked past the wait allowed; nothing changed
    Cancelled,         // the caller asked the operation to stop; nothing was left behind
};

struct Error {
    Status status = Status::Ok;
    int osError = 0;     // errno of the failing system call, 0 when none
    std::string path;    // the file or folder concerned, may be empty

    bool ok() const { return status == Status::Ok; }
    explicit operator bool() const { return ok(); }
};

inline Error Success() { return {}; }
inline Error Failure(Status status, std::string path = {}, int osError = 0)
{
    return Error{status, osError, std::move(path)};
}

// Either a value or an Error whose status is not Ok.
template <class T>
class Result {
public:
    Result(T value) : m_data(std::move(value)) {}
    Result(Error error) : m_data(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<T>(m_data); }
    const T& value() const { return std::get<T>(m_data); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    // The error; a Success() when the result holds a value.
    Error error() const { return ok() ? Error{} : std::get<Error>(m_data); }
    Status status() const { return ok() ? Status::Ok : std::get<Error>(m_data).status; }

private:
    std::variant<T, Error> m_data;
};

// Short English description of a status for logs and the command line.
const char* StatusName(Status status);

} // namespace tavrisk::core
