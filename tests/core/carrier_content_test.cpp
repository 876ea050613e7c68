// The hidden content beyond extraction by stored name: hidden from a file
// already open or under another name, written to a file the caller names, or
// handed to a stream only once the whole block has verified.

#include "tests/core/carrier_test_support.h"

#include <fcntl.h>
#include <unistd.h>

namespace tavrisk::core::test {
namespace {

class CarrierContent : public CheapStrongTest {
protected:
    // Every piece StreamHiddenContent hands over, joined.
    Error Stream(const std::string& carrier, const UnlockedBlock& block, Bytes& received, int failWith = 0)
    {
        return StreamHiddenContent(
            carrier, block,
            [&](std::span<const std::uint8_t> piece) {
                received.insert(received.end(), piece.begin(), piece.end());
                // A nonzero failWith is returned from the first piece, which makes the stream end
                // with that error.
                return failWith;
            },
            "the stream");
    }
};

TEST_F(CarrierContent, OpenFileIsHiddenFromItsStartUnderTheNameGiven)
{
    const Bytes content = PatternBytes(3000);
    const std::string source = MakeFile("source.bin", content);
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The offset moves to 1000, yet the full content must come out, so HideFile has to read from
    // the start.
    ASSERT_EQ(::lseek(fd, 1000, SEEK_SET), 1000); // read from the start all the same
    for (const BlockCipher cipher : {BlockCipher::Legacy, BlockCipher::Strong}) {
        const std::string carrier = MakeCarrier();
        FileToHide file("what errors call it");
        file.fd = fd;
        file.name = "stored.bin";
        // The name given in file.name is stored, not the source's own name.
        ASSERT_TRUE(HideFile(carrier, "password", file, cipher));
        auto block = UnlockLastBlock(carrier, "password");
        ASSERT_TRUE(block);
        EXPECT_EQ(block->fileName, "stored.bin");
        // true allows overwriting, since both cipher rounds write the same out.bin.
        const auto written = WriteHiddenContent(carrier, *block, PathOf("out.bin"), true);
        ASSERT_TRUE(written);
        EXPECT_EQ(ReadAll(PathOf("out.bin")), content);
    }
    // F_GETFD still returning FD_CLOEXEC shows the descriptor stayed open through both hides.
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC); // still open: it was only borrowed
    ::close(fd);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    FileToHide piped("the pipe");
    piped.fd = pipeFds[0];
    piped.name = "x";
    // A pipe is refused as NotRegularFile, and the error's path is the description passed to
    // FileToHide.
    const Error refused = HideFile(MakeCarrier(), "password", piped);
    EXPECT_EQ(refused.status, Status::NotRegularFile);
    EXPECT_EQ(refused.path, "the pipe");
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(CarrierContent, TextIsWrittenUpToItsFirstZeroByteToTheFileNamed)
{
    const std::string carrier = MakeCarrier();
    AppendAll(carrier, BuildTextBlock("abcd", std::string("kept\0dropped", 12)));
    auto block = UnlockLastBlock(carrier, "abcd");
    ASSERT_TRUE(block);
    const auto written = WriteHiddenContent(carrier, *block, PathOf("text.out"), false);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, PathOf("text.out"));
    EXPECT_EQ(ReadAll(PathOf("text.out")), ToBytes("kept"));
    Bytes received;
    ASSERT_TRUE(Stream(carrier, *block, received));
    EXPECT_EQ(received, ToBytes("kept"));

    // With overwrite false, an existing target is refused as TargetExists.
    EXPECT_EQ(WriteHiddenContent(carrier, *block, PathOf("text.out"), false).status(), Status::TargetExists);
    // Folder paths are refused even with overwrite true, and writing over the carrier itself gives
    // SameFile.
    for (const std::string& folder : {PathOf("") + "/", PathOf("."), PathOf("..")})
        EXPECT_EQ(WriteHiddenContent(carrier, *block, folder, true).status(), Status::NotRegularFile) << folder;
    EXPECT_EQ(WriteHiddenContent(carrier, *block, carrier, true).status(), Status::SameFile);
}

TEST_F(CarrierContent, DamagedStrongBlockHandsNothingOver)
{
    const std::string carrier = MakeCarrier();
    const std::string source = MakeFile("large.bin", PatternBytes((std::size_t{5} << 20) / 2));
    ASSERT_TRUE(HideFile(carrier, "password", source, BlockCipher::Strong));
    auto block = UnlockLastBlock(carrier, "password");
    ASSERT_TRUE(block);
    Bytes whole;
    ASSERT_TRUE(Stream(carrier, *block, whole));
    EXPECT_EQ(whole, ReadAll(source));

    Bytes bytes = ReadAll(carrier);
    // The last 12 bytes are the trailer, so this byte lies 8 bytes before it.
    bytes[bytes.size() - 20] ^= 1; // the last chunk's tag
    WriteAll(carrier, bytes);
    Bytes received;
    const Error damaged = Stream(carrier, *block, received);
    EXPECT_EQ(damaged.status, Status::DataDamaged);
    // Nothing reaches the callback, so the whole block is checked before the first piece goes out.
    EXPECT_TRUE(received.empty());
}

TEST_F(CarrierContent, StreamThatFailsOrIsStoppedEndsTheRead)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideFile(carrier, "password", MakeFile("a.bin", PatternBytes(3 << 20)), BlockCipher::Legacy));
    auto block = UnlockLastBlock(carrier, "password");
    ASSERT_TRUE(block);
    Bytes received;
    const Error failed = Stream(carrier, *block, received, EPIPE);
    EXPECT_EQ(failed.status, Status::WriteFailed);
    EXPECT_EQ(failed.osError, EPIPE);
    EXPECT_EQ(failed.path, "the stream");
    // Pieces are 1 MiB, so the 3 MiB content stops after the first piece because the callback
    // failed.
    EXPECT_EQ(received.size(), std::size_t{1} << 20); // one piece, then no more

    // The progress callback asks to cancel once 1 MiB is done, so the read ends as Cancelled after
    // one piece.
    OperationContext context([&](std::uint64_t done, std::uint64_t) {
        if (done >= (std::size_t{1} << 20))
            context.RequestCancel();
    });
    received.clear();
    const Error stopped = StreamHiddenContent(
        carrier, *block,
        [&](std::span<const std::uint8_t> piece) {
            received.insert(received.end(), piece.begin(), piece.end());
            return 0;
        },
        "the stream", {}, &context);
    EXPECT_EQ(stopped.status, Status::Cancelled);
    EXPECT_EQ(received.size(), std::size_t{1} << 20);
}

TEST_F(CarrierContent, BlockWalkTellsTheCarriersSizeFirst)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "abcd", "one"));
    std::vector<std::string> seen;
    ASSERT_TRUE(VisitBlocks(
        carrier, [&](std::uint64_t size) { seen.push_back("size " + std::to_string(size)); },
        [&](const BlockSummary& block) {
            seen.push_back("block " + std::to_string(block.offset));
            return true;
        }));
    const std::size_t image = JpegLikeImage().size();
    // The size callback runs before the block callback. The size is 21 = 2 + 4 + 3 + 12 bytes of
    // the one text block, which sits right after the image.
    EXPECT_EQ(seen, (std::vector<std::string>{"size " + std::to_string(image + 21), "block " + std::to_string(image)}));
}

} // namespace
} // namespace tavrisk::core::test
