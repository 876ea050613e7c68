/*
 * Builds the real files the CLI tests work on. TinyJpeg joins literal segments into a small
 * picture. ReadFile and WriteFile move whole files in binary and throw std::runtime_error when the
 * stream fails. The CliTest fixture makes a fresh mkdtemp folder for each test and writes
 * TinyJpeg() into it as the carrier, so a test can compare the carrier byte for byte with
 * TinyJpeg(); TearDown deletes the folder.
 */
#include "tests/cli/cli_test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace tavrisk::test {

std::string TinyJpeg()
{
    std::string jpeg = "\xFF\xD8";                                    // SOI
    // Each piece passes an explicit length because the literals hold zero bytes, and the char*
    // constructor would stop at the first of them.
    jpeg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    jpeg += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');  // all-ones quantiser
    jpeg += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);  // 8x8, 1 component
    // One-symbol Huffman tables: DC category 0 and AC end-of-block, both coded "0".
    const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
    jpeg += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;
    jpeg += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;
    jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);  // SOS
    jpeg += "\x3F";                                                   // "0" "0", padded with ones
    jpeg += "\xFF\xD9";                                               // EOI
    return jpeg;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The state is checked after the write, so both a file that failed to open and a write that
    // failed throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; errors go to ec
    // instead of throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void CliTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrisk-cli-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX inside pattern's own buffer, so afterwards pattern
    // names the created folder.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    // This must come after m_folder is set, since PathOf builds on it.
    m_carrier = PathOf("picture.jpg");
    WriteFile(m_carrier, TinyJpeg());
}

void CliTest::TearDown()
{
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::filesystem::remove_all(m_folder, ec);
}

} // namespace tavrisk::test
