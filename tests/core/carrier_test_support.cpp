/*
 * Builds the fixtures the core tests share: a fresh temporary folder per test, whole-file reads
 * and writes, repeatable pseudo-random content and a small carrier shaped like a JPEG.
 * CarrierTest::SetUp must run before PathOf, MakeCarrier or MakeFile, since they all resolve names
 * inside m_dir. TearDown clears the library's test hooks and then deletes the folder, so nothing a
 * test set or wrote reaches the next one. CheapStrongTest wraps this with a lowered strong-block
 * cost, set after the folder exists and undone before it is removed.
 */
#include "carrier_test_support.h"

#include "core/carrier_test_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tavrisk::core::test {

Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A failed open is only reported by EXPECT, so the test goes on with an empty result instead of
// stopping.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The write truncates first, so a shorter content leaves no stale tail. ASSERT in a void helper
// returns from the helper only, and the calling test keeps running.
void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

void AppendAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

Bytes PatternBytes(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    // The seed is scrambled before the generator starts, so nearby seeds give unrelated streams;
    // the arithmetic wraps modulo 2^32. Seed 0 starts from state 1.
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Bits 16 to 23 of each state become the byte, because the low bits of this generator
        // repeat quickly.
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

Bytes JpegLikeImage()
{
    // 14 header bytes, 300 pattern bytes with seed 42 and the two-byte end marker make 316 bytes,
    // which is where the first appended block starts.
    Bytes image = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00};
    const Bytes body = PatternBytes(300, 42);
    image.insert(image.end(), body.begin(), body.end());
    image.push_back(0xFF);
    image.push_back(0xD9);
    return image;
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

void CarrierTest::SetUp()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp fills in the XXXXXX in place, so
    // pattern becomes the folder path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrisk-core-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
}

void CarrierTest::TearDown()
{
    // Resets the hooks so one test's settings never leak into the next.
    core::testing::TestHooks() = {};
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(m_dir, ignored);
}

std::string CarrierTest::PathOf(const std::string& name) const
{
    return (m_dir / name).string();
}

std::string CarrierTest::MakeCarrier(const std::string& name)
{
    const std::string path = PathOf(name);
    WriteAll(path, JpegLikeImage());
    return path;
}

std::string CarrierTest::MakeFile(const std::string& name, const Bytes& content)
{
    const std::string path = PathOf(name);
    WriteAll(path, content);
    return path;
}

void CheapStrongTest::SetUp()
{
    CarrierTest::SetUp();
    core::testing::SetStrongWriteCost(StrongCost{1, 8});
}

void CheapStrongTest::TearDown()
{
    // The cost is cleared before the base TearDown, which is the reverse of the order SetUp used.
    core::testing::SetStrongWriteCost(std::nullopt);
    CarrierTest::TearDown();
}

} // namespace tavrisk::core::test
