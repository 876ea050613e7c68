/*
 * Helpers shared by the fuzz targets. SplitInput views each input as a password and a carrier
 * without copying either one. ScratchRoot makes one private folder per process the first time it
 * is called. FreshFolder, WriteFile, ReadFile, ListFolder and RemoveTree then work on paths inside
 * that folder. WriteFile, ReadFile and the scratch setup stop the run through Fail when they
 * cannot do their job.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tavrisk::fuzz {

PasswordAndCarrier SplitInput(std::span<const std::uint8_t> input)
{
    if (input.empty())
        return {};
    // The length is clamped to the bytes present, so {5, 'a', 'b'} gives the password "ab" and an
    // empty carrier, and the subspan after it never runs past the end.
    const std::size_t length = std::min<std::size_t>(input[0], input.size() - 1);
    return {std::string_view(reinterpret_cast<const char*>(input.data() + 1), length),
            input.subspan(1 + length)};
}

namespace {

// Makes a probe file, tries to set a user extended attribute on it, then removes it; if the file
// cannot be made, the answer is false.
bool KeepsExtendedAttributes(const std::string& folder)
{
    const std::string probe = folder + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool kept = ::fsetxattr(fd, "user.probe", "1", 1, 0) == 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return kept;
}

} // namespace

const std::string& ScratchRoot()
{
    // A function-local static, so the folder is made once, on the first call.
    static const std::string root = [] {
        // /dev/shm unless its tmpfs keeps no user extended attributes (before Linux 6.6).
        std::string pattern = "/dev/shm/tavrisk-fuzz-XXXXXX";
        // Falls back to /tmp when /dev/shm gives no folder or its files refuse user extended
        // attributes.
        if (::mkdtemp(pattern.data()) == nullptr || !KeepsExtendedAttributes(pattern)) {
            RemoveTree(pattern);
            pattern = "/tmp/tavrisk-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr)
                Fail("cannot make the scratch folder");
        }
        // Gone when the fuzzer exits normally; a crash leaves it for a look.
        static const std::string removeAtExit = pattern;
        std::atexit([] { RemoveTree(removeAtExit); });
        return pattern;
    }();
    return root;
}

std::string FreshFolder(const std::string& name)
{
    const std::string path = ScratchRoot() + "/" + name;
    // Clearing first means leftovers from the previous input never survive; create_directory makes
    // just the last level, so a nested name such as "strong/out" needs its parent to exist
    // already.
    RemoveTree(path);
    std::filesystem::create_directory(path);
    return path;
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so both a failed open and a short write stop the run.
    if (!out.good())
        Fail("cannot write a scratch file");
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.good())
        Fail("cannot read a scratch file");
    // Reads the whole file, byte for byte.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::string& path)
{
    // Errors are dropped, so removing a path that is missing does nothing.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace tavrisk::fuzz
