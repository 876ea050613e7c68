// Secrets in memory and on disk: the wipe reaches the whole allocation, and
// the copy of an old block kept while it is replaced holds only the bytes as
// stored in the carrier (scrambled), never the password or the plain payload.

#include "reliability_support.h"

#include "core/carrier_test_hooks.h"
#include "core/secure_wipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <unistd.h>

namespace tavrisk::core::test {
namespace {

class Secrets : public CarrierTest {};

TEST(SecureWipe, ClearsTheWholeAllocation)
{
    std::string secret(100, 's');
    secret.resize(10); // the other 90 bytes are still in the allocation
    const char* data = secret.data();
    detail::SecureWipe(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_TRUE(std::all_of(data, data + 100, [](char c) { return c == 0; }));

    std::vector<std::uint8_t> bytes(64, 0xAB);
    bytes.resize(3);
    const std::uint8_t* raw = bytes.data();
    detail::SecureWipe(bytes);
    EXPECT_TRUE(std::all_of(raw, raw + 64, [](std::uint8_t b) { return b == 0; }));
}

// Reads every deleted file this process has open in folder.
std::vector<Bytes> OpenDeletedFiles(const std::string& folder)
{
    std::vector<Bytes> files;
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return files;
    while (const dirent* entry = ::readdir(fds)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string_view name(target, static_cast<std::size_t>(length));
        if (!name.starts_with(folder) || !name.ends_with("(deleted)"))
            continue;
        const int fd = std::atoi(entry->d_name);
        Bytes content(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)));
        if (::pread(fd, content.data(), content.size(), 0) == static_cast<ssize_t>(content.size()))
            files.push_back(std::move(content));
    }
    ::closedir(fds);
    return files;
}

TEST_F(Secrets, ReplacedBlockIsKeptOnlyAsStored)
{
    const std::string carrier = MakeCarrier();
    const std::string secretText = "the secret text that must not reach the disk in clear";
    ASSERT_TRUE(HideText(carrier, "old123", secretText));
    const Bytes stored = BuildTextBlock("old123", secretText);
    const auto block = UnlockLastBlock(carrier, "old123");
    ASSERT_TRUE(block);

    static std::vector<Bytes> seen;
    static std::string folder;
    seen.clear();
    folder = m_dir.string();
    core::testing::TestHooks().replaceMemoryStashLimit = 0; // force the temporary file
    core::testing::TestHooks().atStep = [](const char* step, const std::string&) {
        if (std::string_view(step) == "moving")
            seen = OpenDeletedFiles(folder);
    };
    ASSERT_TRUE(ReplaceLastBlock(carrier, *block, NewBlock{BlockKind::Text, "new123", "new", {}}));
    ASSERT_EQ(seen.size(), 1u) << "one unlinked copy of the old block";
    EXPECT_EQ(seen[0], stored);
    const std::string asText(seen[0].begin(), seen[0].end());
    EXPECT_EQ(asText.find(secretText), std::string::npos);
    EXPECT_EQ(asText.find("old123"), std::string::npos);
    EXPECT_EQ(ListFolder(m_dir.string()), std::vector<std::string>{"picture.jpg"});
}

} // namespace
} // namespace tavrisk::core::test
