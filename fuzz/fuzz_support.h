#pragma once
// Shared pieces of the fuzz targets: splitting an input into a password and a
// carrier, a private scratch folder, whole-file reads and writes, and a check
// that stops the run loudly.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrisk::fuzz {

using Bytes = std::vector<std::uint8_t>;

// First byte = password length k, the next k bytes (fewer when the input ends)
// = the typed password, the rest = the carrier's bytes.
struct PasswordAndCarrier {
    std::string_view password;
    std::span<const std::uint8_t> carrier;
};
PasswordAndCarrier SplitInput(std::span<const std::uint8_t> input);

// A folder of this process's own, made once (on /dev/shm when it exists, so
// the core's fsyncs cost nothing), emptied by the caller between inputs.
const std::string& ScratchRoot();
// A fresh empty folder inside the scratch root.
std::string FreshFolder(const std::string& name);

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
Bytes ReadFile(const std::string& path);
// Sorted names in a folder, "." and ".." left out.
std::vector<std::string> ListFolder(const std::string& folder);
void RemoveTree(const std::string& path);

// Aborts with the message, so libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* what);
inline void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

} // namespace tavrisk::fuzz
