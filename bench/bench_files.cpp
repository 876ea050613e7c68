/*
 * Builds and checks the benchmark's files with POSIX calls. Both write helpers go through
 * WriteAll, which loops over partial writes, and finish with fsync before close, so the data is on
 * disk before any timing starts. SameContent compares sizes first and then reads both files in
 * matching 1 MiB pieces. Every failure is raised as std::runtime_error naming the path.
 */
#include "bench/bench_files.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrisk::bench {

namespace {

constexpr std::size_t kChunk = 1 << 20;

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path)
{
    // write may take fewer bytes than asked, so the pointer and count advance by what it returned
    // until nothing is left.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
            throw std::runtime_error("cannot write " + path);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t ReadUpTo(int fd, char* data, std::size_t size)
{
    std::size_t got = 0;
    // Keeps reading until the buffer is full or end of file. Both files in a comparison then yield
    // equal-length pieces even when read returns short counts.
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0)
            throw std::runtime_error("read failed");
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

std::string TinyJpeg()
{
    // The explicit lengths keep the embedded zero bytes, which a plain literal would cut off.
    std::string jpeg = "\xFF\xD8";  // SOI
    jpeg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    jpeg += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    jpeg += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    // One-symbol Huffman tables: DC category 0 and AC end-of-block, both coded "0".
    const std::string oneCode = std::string("\x01", 1) + std::string(16, '\0');
    jpeg += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;
    jpeg += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;
    jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    jpeg += "\x3F\xFF\xD9";  // entropy-coded "00" padded with ones, EOI
    return jpeg;
}

void WritePayload(const std::string& path, std::uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    std::vector<std::uint64_t> chunk(kChunk / sizeof(std::uint64_t));
    // A fixed nonzero seed makes every run write the same bytes; a zero state would stay zero
    // under the shifts.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t left = size; left > 0;) {
        for (std::uint64_t& word : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // Whole chunks are written until the remainder is smaller; 2.5 MiB goes out as 1 MiB, 1
        // MiB, then the first half of a fresh chunk.
        const std::size_t piece = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
        WriteAll(fd, reinterpret_cast<const char*>(chunk.data()), piece, path);
        left -= piece;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        throw std::runtime_error("cannot flush " + path);
}

void WriteSmallFile(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    WriteAll(fd, content.data(), content.size(), path);
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        throw std::runtime_error("cannot flush " + path);
}

std::uint64_t FileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    return static_cast<std::uint64_t>(st.st_size);
}

bool SameContent(const std::string& a, const std::string& b)
{
    if (FileSize(a) != FileSize(b))
        return false;
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    if (fa < 0 || fb < 0)
        throw std::runtime_error("cannot open " + a + " or " + b);
    std::vector<char> bufA(kChunk), bufB(kChunk);
    bool same = true;
    for (;;) {
        const std::size_t na = ReadUpTo(fa, bufA.data(), kChunk);
        const std::size_t nb = ReadUpTo(fb, bufB.data(), kChunk);
        if (na != nb || !std::equal(bufA.begin(), bufA.begin() + static_cast<long>(na), bufB.begin())) {
            same = false;
            break;
        }
        // Both reads returning 0 with no mismatch means both files ended together.
        if (na == 0)
            break;
    }
    ::close(fa);
    ::close(fb);
    return same;
}

std::string MakeWorkFolder(const std::string& parent)
{
    std::filesystem::create_directories(parent);
    std::string pattern = parent + "/tavrisk-bench-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the new folder's path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a folder in " + parent);
    return pattern;
}

} // namespace tavrisk::bench
