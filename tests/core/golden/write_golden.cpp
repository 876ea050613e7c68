// Writes the golden carriers of this folder through the core, once. They are
// committed and must never be written again: the tests read them to prove
// that carriers made by this version keep opening in every later one. The
// strong blocks carry a random salt and stream header, so a second run would
// give other bytes. Usage: tavrisk_golden_writer DIR

#include "core/carrier.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tavrisk::core;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A complete 8x8 grey baseline JPEG.
Bytes TinyJpeg()
{
    std::string jpeg = "\xFF\xD8";
    // The (pointer, length) constructor keeps the zero bytes inside this segment; a plain literal
    // would end the string at the first one.
    jpeg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    jpeg += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    jpeg += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    // Built from pieces for the same reason: 1 + 15 + 1 = 17 bytes. They are appended after both
    // five-byte segments below, which differ only in their last byte.
    const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
    jpeg += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;
    jpeg += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;
    jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    jpeg += "\x3F\xFF\xD9";
    // The segments add up to 2 + 18 + 69 + 13 + 22 + 22 + 10 + 3 = 159 bytes. That is the
    // imageSize the golden test expects in front of the oldest block of each .jpg carrier.
    return Bytes(jpeg.begin(), jpeg.end());
}

// Written verbatim as the picture of legacy-file.gif; its 35 bytes are the imageSize the golden
// test checks for that carrier.
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                    0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
// The picture of stacked.bmp; its 58 bytes are the imageSize the golden test expects before the
// first of the four stacked blocks.
const Bytes kBmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 1, 0, 0, 0,
                    1, 0, 0, 0, 1, 0, 0x18, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13,
                    0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0x00};

void Write(const std::filesystem::path& path, const Bytes& bytes)
{
    // Truncation makes a rerun over an existing folder replace each picture instead of appending
    // to it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Prints the status name of a failed call with its label and returns whether the call succeeded.
// This lets main fold each result into one flag and still write the remaining carriers.
bool Check(const Error& error, const char* what)
{
    if (!error)
        std::fprintf(stderr, "%s: %s\n", what, StatusName(error.status));
    return error.ok();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        // Exit code 2 marks wrong usage, apart from the 1 that main returns when a hide failed.
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Source files for HideFile are staged in a temporary folder so that only carriers end up in
    // DIR. The name given to source is the file name the golden test expects in the block.
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "tavrisk-golden-sources";
    std::filesystem::create_directories(work);
    const auto source = [&](const std::string& name, const Bytes& content) {
        Write(work / name, content);
        return (work / name).string();
    };
    // Each carrier starts as the bare picture, and each Hide call on it appends one block after
    // it, so the picture stays the file's prefix.
    const auto carrier = [&](const std::string& name, const Bytes& image) {
        Write(dir / name, image);
        return (dir / name).string();
    };
    // One pass over 8 KiB, the same cost the strong block tests build with, against the default of
    // 2 passes over 64 MiB.
    const StrongCost cheap{1, 8};
    // ok &= keeps the flag false once any Check has failed.
    bool ok = true;

    const std::string legacyText = carrier("legacy-text.jpg", TinyJpeg());
    ok &= Check(HideText(legacyText, "sesame42", "Meet me at noon by the old mill."), "legacy-text");

    const std::string legacyFile = carrier("legacy-file.gif", kGif);
    const std::string memo = "A note hidden in a GIF.\n";
    ok &= Check(HideFile(legacyFile, "memo2024", source("memo.txt", Bytes(memo.begin(), memo.end()))), "legacy-file");

    const std::string stacked = carrier("stacked.bmp", kBmp);
    // The cheap cost holds for strong writes until SetStrongWriteCost is called again. The four
    // blocks alternate legacy and strong, and the golden table lists them in this same order.
    testing::SetStrongWriteCost(cheap);
    ok &= Check(HideText(stacked, "first1", "first"), "stacked 1");
    ok &= Check(HideFile(stacked, "second-pass", source("second.txt", Bytes{'s', 'e', 'c', 'o', 'n', 'd', '\n'}),
                         BlockCipher::Strong),
                "stacked 2");
    // All 256 byte values, zero included; the test rebuilds them with AllByteValues.
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i);
    ok &= Check(HideFile(stacked, "third3", source("third.bin", all)), "stacked 3");
    ok &= Check(HideText(stacked, "fourth-pass", "fourth", BlockCipher::Strong), "stacked 4");

    // What new blocks carry: 2 passes over 64 MiB.
    testing::SetStrongWriteCost(std::nullopt);
    // The one carrier written at the default cost; the golden test reads that cost back from its
    // header.
    const std::string strongText = carrier("strong-text.jpg", TinyJpeg());
    ok &= Check(HideText(strongText, "correct horse", "Meet me at noon", BlockCipher::Strong), "strong-text");

    // Back to the cheap cost before the remaining strong blocks, including the one of about 1 MiB
    // below.
    testing::SetStrongWriteCost(cheap);
    const std::string strongFile = carrier("strong-file.jpg", TinyJpeg());
    const std::string report = "Quarterly figures: 42\n";
    ok &= Check(HideFile(strongFile, "tr0ub4dor&3", source("report.txt", Bytes(report.begin(), report.end())),
                         BlockCipher::Strong),
                "strong-file");

    // Two chunks: a plaintext stream of 2 + 11 + 1,048,566 = 1,048,579 bytes.
    Bytes pattern(1048566);
    // The golden test rebuilds these bytes with Pattern251, so the two loops must agree.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i % 251);
    const std::string multi = carrier("strong-multichunk.jpg", TinyJpeg());
    ok &= Check(HideFile(multi, "multi-chunk", source("pattern.bin", pattern), BlockCipher::Strong),
                "strong-multichunk");

    // Removes only the staged sources; the carriers in DIR stay.
    std::filesystem::remove_all(work);
    return ok ? 0 : 1;
}
