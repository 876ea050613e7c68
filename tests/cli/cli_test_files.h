#pragma once
// Real files for the CLI tests: a temporary folder that removes itself, and a
// small but complete JPEG picture to carry the data.

#include <string>
#include <gtest/gtest.h>

namespace tavrisk::test {

// An 8x8 grey baseline JPEG, made byte by byte.
std::string TinyJpeg();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);

// Each test gets its own folder with a fresh carrier "picture.jpg" in it.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }
    const std::string& Folder() const { return m_folder; }
    const std::string& Carrier() const { return m_carrier; }

private:
    std::string m_folder;
    std::string m_carrier;
};

} // namespace tavrisk::test
