#pragma once
// What hide reads: the text of --text-file, from a file or standard input,
// and standard input as a file for --file -.

#include "core/result.h"

#include <string>

namespace tavrisk::cli {

// The whole content of a --text-file (standard input for "-"), or the error
// naming it. Reading stops once the text is longer than any block can hold,
// so an endless source such as /dev/zero is refused instead of filling memory.
core::Result<std::string> ReadTextSource(const std::string& path);

// Standard input as a regular file to hide from its start. When it is one
// already (redirected from a file, unread so far) it is used as it is;
// anything else (a pipe, a terminal) is first copied, in bounded memory, into
// a file without a name in the temporary folder ($TMPDIR, else /tmp),
// readable by its owner only and gone once the process ends, however it
// ends. The block format needs the length before the block is written, and
// the carrier is not kept locked while a pipe takes its time.
class FileFromStandardInput {
public:
    FileFromStandardInput() = default;
    FileFromStandardInput(FileFromStandardInput&& other) noexcept;
    FileFromStandardInput& operator=(FileFromStandardInput&&) = delete;
    FileFromStandardInput(const FileFromStandardInput&) = delete;
    FileFromStandardInput& operator=(const FileFromStandardInput&) = delete;
    ~FileFromStandardInput();
    int fd() const { return m_fd; }

private:
    friend core::Result<FileFromStandardInput> OpenStandardInputAsFile();
    int m_fd = -1;
    bool m_owned = false;
};
// Errors: OpenFailed and WriteFailed with the temporary folder's path (no
// room there, no such folder), ReadFailed and PayloadTooLarge with
// kStandardInputName.
core::Result<FileFromStandardInput> OpenStandardInputAsFile();

// The folder OpenStandardInputAsFile copies into.
std::string TemporaryFolder();

} // namespace tavrisk::cli
