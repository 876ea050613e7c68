#pragma once
// The benchmark's files: a small real JPEG as the carrier, a large payload of
// random-looking bytes, and the working folder.

#include <cstdint>
#include <string>

namespace tavrisk::bench {

// An 8x8 grey baseline JPEG, made byte by byte.
std::string TinyJpeg();

// Writes size bytes of xorshift output in 1 MiB pieces and flushes them to disk.
void WritePayload(const std::string& path, std::uint64_t size);

void WriteSmallFile(const std::string& path, const std::string& content);
std::uint64_t FileSize(const std::string& path);

// True when the two files hold the same bytes (read in 1 MiB pieces).
bool SameContent(const std::string& a, const std::string& b);

// A fresh folder inside parent (created if missing).
std::string MakeWorkFolder(const std::string& parent);

} // namespace tavrisk::bench
