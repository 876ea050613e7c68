// Hostile carriers and arguments not already covered by the core's own tests
// (those cover folders, FIFOs, /dev/zero, escaping stored names, zero bytes in
// texts, short carriers and the main malformed trailers): each gets a clear
// status and leaves everything as it was.

#include "reliability_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace tavrisk::core::test {
namespace {

class HostileInputs : public CarrierTest {};

// Symbolic links are followed: a picture in a linked folder is what users
// open. Only extraction targets are never followed (see the core's tests).
TEST_F(HostileInputs, SymbolicLinkCarriers)
{
    const std::string real = MakeCarrier("elsewhere.jpg");
    const std::string link = PathOf("link.jpg");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(HideText(link, "pw1234", "through the link"));
    EXPECT_EQ(ListBlocks(real)->size(), 1u);
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    const auto block = UnlockLastBlock(link, "pw1234");
    ASSERT_TRUE(block);
    ASSERT_TRUE(CutLastBlock(link, *block));
    EXPECT_EQ(ReadAll(real), JpegLikeImage());

    const std::string folder = PathOf("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string target;
        Status status;
        int osError;
    } cases[] = {
        {"dangling", PathOf("missing.jpg"), Status::OpenFailed, ENOENT},
        {"to a folder", folder, Status::NotRegularFile, 0},
        {"to a FIFO", fifo, Status::NotRegularFile, 0},
        {"to a device", "/dev/null", Status::NotRegularFile, 0},
        {"to itself", PathOf("loop.jpg"), Status::OpenFailed, ELOOP},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf(std::string("link-") + c.what);
        ASSERT_EQ(::symlink(c.target.c_str(), path.c_str()), 0);
        if (std::string_view(c.what) == "to itself") {
            ::unlink(c.target.c_str());
            ASSERT_EQ(::symlink(path.c_str(), c.target.c_str()), 0);
        }
        EXPECT_EQ(ProbeCarrier(path).status(), c.status) << c.what;
        EXPECT_EQ(ListBlocks(path).status(), c.status) << c.what;
        EXPECT_EQ(UnlockLastBlock(path, "pw1234").status(), c.status) << c.what;
        const Error hide = HideText(path, "pw1234", "x");
        EXPECT_EQ(hide.status, c.status) << c.what;
        EXPECT_EQ(hide.osError, c.osError) << c.what;
        EXPECT_EQ(hide.path, path) << c.what;
    }
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{});
}

TEST_F(HostileInputs, CharacterDeviceCarrier)
{
    for (const char* device : {"/dev/null", "/dev/full", "/dev/urandom"}) {
        if (::access(device, F_OK) != 0)
            continue;
        EXPECT_EQ(ProbeCarrier(device).status(), Status::NotRegularFile) << device;
        EXPECT_EQ(UnlockLastBlock(device, "pw1234").status(), Status::NotRegularFile) << device;
        EXPECT_EQ(HideText(device, "pw1234", "x").status, Status::NotRegularFile) << device;
    }
}

// Offsets past 4 GiB: nothing of the image part is read, so a sparse file costs nothing.
TEST_F(HostileInputs, SparseCarrierLargerThan4GiB)
{
    const std::string carrier = PathOf("huge.jpg");
    const std::uint64_t imageSize = (std::uint64_t{4} << 30) + 3;
    WriteAll(carrier, JpegLikeImage());
    if (::truncate(carrier.c_str(), static_cast<off_t>(imageSize)) != 0)
        GTEST_SKIP() << "this file system holds no 4 GiB file: " << std::strerror(errno);
    ASSERT_TRUE(HideText(carrier, "older1", "below"));
    ASSERT_TRUE(HideFile(carrier, "newer2", MakeFile("f.bin", PatternBytes(3000))));
    const auto listed = ListBlocks(carrier);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[1].offset, imageSize);
    const auto newer = UnlockLastBlock(carrier, "newer2");
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->carrierSize, imageSize + (*listed)[1].length + (*listed)[0].length);
    const std::string out = PathOf("out");
    ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
    const auto written = ExtractHiddenFile(carrier, *newer, out, false);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadAll(*written), PatternBytes(3000));
    ASSERT_TRUE(CutLastBlock(carrier, *newer));
    const auto older = UnlockLastBlock(carrier, "older1");
    ASSERT_TRUE(older);
    EXPECT_EQ(*ReadHiddenText(carrier, *older), "below");
    ASSERT_TRUE(CutLastBlock(carrier, *older));
    struct stat info {};
    ASSERT_EQ(::stat(carrier.c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), imageSize);
}

// Files of 0 to 11 bytes, each the end of a real trailer: never a block, yet
// a block hidden into them works and comes off again.
TEST_F(HostileInputs, CarriersOfZeroToElevenBytes)
{
    const Bytes trailer = BuildTrailer(20);
    for (std::size_t size = 0; size < kTrailerSize; ++size) {
        const Bytes content(trailer.end() - static_cast<std::ptrdiff_t>(size), trailer.end());
        const std::string carrier = MakeFile("short" + std::to_string(size) + ".jpg", content);
        const auto probe = ProbeCarrier(carrier);
        ASSERT_TRUE(probe) << size;
        EXPECT_FALSE(probe->lastBlock) << size;
        EXPECT_TRUE(ListBlocks(carrier)->empty()) << size;
        EXPECT_EQ(UnlockLastBlock(carrier, "pw1234").status(), Status::NoHiddenData) << size;
        ASSERT_TRUE(HideText(carrier, "pw1234", "x")) << size;
        const auto block = UnlockLastBlock(carrier, "pw1234");
        ASSERT_TRUE(block) << size;
        EXPECT_EQ(block->location.start, size);
        ASSERT_TRUE(CutLastBlock(carrier, *block));
        EXPECT_EQ(ReadAll(carrier), content) << size;
    }
}

// Length words at every boundary, every single bit and a random spread: the
// answer is always "no data" or "wrong password", never a read outside the file.
TEST_F(HostileInputs, EveryKindOfMalformedLengthWord)
{
    const std::string carrier = MakeCarrier();
    AppendAll(carrier, BuildTrailer(100));
    const Bytes original = ReadAll(carrier);
    const auto fileSize = static_cast<std::uint32_t>(original.size());
    std::vector<std::uint32_t> words = {0, 1, 5, 6, 7, fileSize - 9, fileSize - 8, fileSize - 7, fileSize,
                                        0x7FFFFFFEu, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFF8u, 0xFFFFFFFFu};
    for (int bit = 0; bit < 32; ++bit)
        words.push_back(std::uint32_t{1} << bit);
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
        words.push_back(static_cast<std::uint32_t>(random()));
    const int fd = ::open(carrier.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (const std::uint32_t word : words) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                       static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
        ASSERT_EQ(::pwrite(fd, bytes, 4, static_cast<off_t>(original.size() - kTrailerSize)), 4);
        const Bytes before = ReadAll(carrier);
        const auto probe = ProbeCarrier(carrier);
        ASSERT_TRUE(probe) << word;
        const bool sound = word >= kMinBlockLength - 8 && word <= fileSize - 8;
        EXPECT_EQ(probe->lastBlock.has_value(), sound) << word;
        const auto listed = ListBlocks(carrier);
        ASSERT_TRUE(listed) << word;
        for (const auto& block : *listed)
            EXPECT_LE(block.offset + block.length, original.size()) << word;
        const Status status = UnlockLastBlock(carrier, "pw1234").status();
        EXPECT_TRUE(status == Status::NoHiddenData || status == Status::WrongPassword) << word << " " << StatusName(status);
        EXPECT_EQ(ReadAll(carrier), before) << word;
    }
    ::close(fd);
}

// Passwords of 0 to 300 bytes, most of them not valid UTF-8: the core takes
// 1 to 255 bytes without a zero byte, and such a password always opens its
// block again while a password differing in one byte never does.
TEST_F(HostileInputs, PasswordsOfZeroToThreeHundredBytes)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "older1", "underneath"));
    const Bytes before = ReadAll(carrier);
    for (std::size_t length = 0; length <= 300; ++length) {
        std::string password(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            password[i] = static_cast<char>(0x80 + (i * 37 + length) % 128); // 0x80..0xFF: never UTF-8 alone
        const Error hidden = HideText(carrier, password, "text");
        if (length == 0 || length > kMaxStoredPasswordLength) {
            EXPECT_EQ(hidden.status, Status::InvalidArgument) << length;
            EXPECT_EQ(ReadAll(carrier), before) << length;
            EXPECT_EQ(UnlockLastBlock(carrier, password).status(),
                      length == 0 ? Status::InvalidArgument : Status::WrongPassword)
                << length;
            continue;
        }
        ASSERT_TRUE(hidden) << length;
        std::string other = password;
        other.back() = static_cast<char>(other.back() ^ 1);
        EXPECT_EQ(UnlockLastBlock(carrier, other).status(), Status::WrongPassword) << length;
        EXPECT_EQ(UnlockLastBlock(carrier, password + "x").status(), Status::WrongPassword) << length;
        const auto block = UnlockLastBlock(carrier, password);
        ASSERT_TRUE(block) << length;
        EXPECT_EQ(*ReadHiddenText(carrier, *block), "text") << length;
        ASSERT_TRUE(CutLastBlock(carrier, *block));
        ASSERT_EQ(ReadAll(carrier), before) << length;
    }
    // A zero byte would end the stored password early: no block could ever open.
    EXPECT_EQ(HideText(carrier, std::string("ab\0cd", 5), "x").status, Status::InvalidArgument);
    EXPECT_EQ(HideFile(carrier, std::string("ab\0cd", 5), MakeFile("f", {1})).status, Status::InvalidArgument);
    EXPECT_EQ(ReadAll(carrier), before);
}

} // namespace
} // namespace tavrisk::core::test
