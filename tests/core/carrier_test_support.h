#pragma once
// Shared helpers of the core tests: a temporary folder per test, whole-file
// reads and writes, and a small JPEG-like carrier (its image part is never parsed).

#include "core/carrier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrisk::core::test {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);
Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);
void AppendAll(const std::string& path, const Bytes& bytes);
// Deterministic, non-repeating-looking content of the given size.
Bytes PatternBytes(std::size_t size, std::uint8_t seed = 7);
// A few hundred bytes that start and end like a JPEG.
Bytes JpegLikeImage();
// Sorted names in a folder.
std::vector<std::string> ListFolder(const std::string& folder);

class CarrierTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Path inside the test's own folder.
    std::string PathOf(const std::string& name) const;
    // A new carrier holding only the image bytes.
    std::string MakeCarrier(const std::string& name = "picture.jpg");
    std::string MakeFile(const std::string& name, const Bytes& content);

    std::filesystem::path m_dir;
};

// The same, with strong blocks written at the lowest cost the reader accepts
// (one pass over 8 KiB) for the test's length.
class CheapStrongTest : public CarrierTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace tavrisk::core::test
