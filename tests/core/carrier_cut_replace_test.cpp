// Cutting and replacing the last block, including their refusals and rollback.

#include "carrier_test_support.h"

#include "core/carrier_test_hooks.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavrisk::core::test {
namespace {

class CutReplace : public CarrierTest {};

// a is taken by value, so the caller's bytes stay untouched.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(CutReplace, CutGivesBackTheBytesBeforeTheBlock)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideFile(carrier, "abcd", MakeFile("a.bin", PatternBytes(70000))));
    const auto block = UnlockLastBlock(carrier, "abcd");
    ASSERT_TRUE(block);
    ASSERT_TRUE(CutLastBlock(carrier, *block));
    // After the cut only the picture remains.
    EXPECT_EQ(ReadAll(carrier), JpegLikeImage());
    // The same unlock cannot cut twice.
    EXPECT_EQ(CutLastBlock(carrier, *block).status, Status::CarrierChanged);
    EXPECT_EQ(ReadAll(carrier), JpegLikeImage());
}

TEST_F(CutReplace, CarrierChangedSinceUnlockIsRefused)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "abcd", "first"));
    const auto block = UnlockLastBlock(carrier, "abcd");
    ASSERT_TRUE(block);
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"another block hidden", [&] { ASSERT_TRUE(HideText(carrier, "wxyz", "second")); }},
        {"a byte appended", [&] { AppendAll(carrier, {0}); }},
        {"same size, other password", [&] {
             // Same length as at unlock but with a different password, so size alone cannot show
             // the change.
             WriteAll(carrier, Concat(JpegLikeImage(), BuildTextBlock("abce", "first")));
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from bytes equal to those at unlock, so only its own change differs.
        WriteAll(carrier, Concat(JpegLikeImage(), BuildTextBlock("abcd", "first")));
        c.change();
        const Bytes changed = ReadAll(carrier);
        EXPECT_EQ(CutLastBlock(carrier, *block).status, Status::CarrierChanged) << c.what;
        EXPECT_EQ(ReplaceLastBlock(carrier, *block, NewBlock{BlockKind::Text, "abcd", "new", {}}).status,
                  Status::CarrierChanged)
            << c.what;
        EXPECT_EQ(ReadHiddenText(carrier, *block).status(), Status::CarrierChanged) << c.what;
        // All three refusals leave the changed carrier exactly as it was.
        EXPECT_EQ(ReadAll(carrier), changed) << c.what;
    }
}

TEST_F(CutReplace, ReplaceLeavesExactlyTheNewBlockInPlaceOfTheOld)
{
    // 2.5 MiB plus 5 bytes, so the size is not a whole number of MiB.
    const Bytes bigFile = PatternBytes((5u << 20) / 2 + 5);
    struct Case {
        const char* what;
        NewBlock replacement;
        Bytes expectedBlock;
    } cases[] = {
        {"shorter text", {BlockKind::Text, "new1", "short", {}}, BuildTextBlock("new1", "short")},
        {"longer text", {BlockKind::Text, "longer12", std::string(300, 'L'), {}},
         BuildTextBlock("longer12", std::string(300, 'L'))},
        {"empty text", {BlockKind::Text, "abcd", "", {}}, BuildTextBlock("abcd", "")},
        {"large file", {BlockKind::File, "file12", {}, MakeFile("big.bin", bigFile)},
         BuildFileBlock("file12", "big.bin", bigFile)},
    };
    for (const auto& c : cases) {
        const std::string carrier = MakeCarrier();
        // A block under the replaced one, which must survive byte for byte.
        ASSERT_TRUE(HideText(carrier, "oldest", "stays underneath"));
        const Bytes underneath = ReadAll(carrier);
        ASSERT_TRUE(HideText(carrier, "old123", "a text of some forty bytes, to replace.."));
        const auto block = UnlockLastBlock(carrier, "old123");
        ASSERT_TRUE(block);
        const Error error = ReplaceLastBlock(carrier, *block, c.replacement);
        // StatusName turns a failed status into readable text for the message.
        ASSERT_TRUE(error) << c.what << ": " << StatusName(error.status);
        EXPECT_EQ(ReadAll(carrier), Concat(underneath, c.expectedBlock)) << c.what;
    }
}

TEST_F(CutReplace, FailedMoveRestoresTheOldBlock)
{
    const Bytes bigFile = PatternBytes((5u << 20) / 2);
    const std::string newFile = MakeFile("big.bin", bigFile);
    // Old blocks kept in memory, and (limit 0) in a temporary file.
    for (std::uint64_t stashLimit : {std::uint64_t{8} << 20, std::uint64_t{0}}) {
        // A small old text and a 3 MiB one, each restored from both kinds of stash.
        for (const std::string& oldText : {std::string("small old text"), std::string(3u << 20, 'o')}) {
            const std::string carrier = MakeCarrier();
            ASSERT_TRUE(HideText(carrier, "old123", oldText));
            const Bytes before = ReadAll(carrier);
            const auto block = UnlockLastBlock(carrier, "old123");
            ASSERT_TRUE(block);

            core::testing::TestHooks().replaceMemoryStashLimit = stashLimit;
            // Fail on the second chunk, after the first has overwritten the old block.
            static int calls;
            calls = 0;
            core::testing::TestHooks().failReplaceMove = [] { return ++calls == 2 ? EIO : 0; };
            const Error error = ReplaceLastBlock(carrier, *block, NewBlock{BlockKind::File, "new123", {}, newFile});
            // Clearing the hooks keeps the injected failure and the stash limit out of later runs
            // and tests.
            core::testing::TestHooks() = {};
            EXPECT_EQ(error.status, Status::WriteFailed);
            EXPECT_EQ(error.osError, EIO);
            EXPECT_EQ(error.path, carrier);
            EXPECT_EQ(calls, 2);
            // After the failure the carrier equals its earlier bytes, and the old text unlocks
            // again.
            EXPECT_EQ(ReadAll(carrier), before) << stashLimit << " " << oldText.size();
            EXPECT_EQ(*ReadHiddenText(carrier, *UnlockLastBlock(carrier, "old123")), oldText);
            // No temporary file is left behind in the folder.
            EXPECT_EQ(ListFolder(m_dir.string()), (std::vector<std::string>{"big.bin", "picture.jpg"}));
        }
    }
}

TEST_F(CutReplace, RefusedReplacementsChangeNothing)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "old123", "old"));
    const Bytes before = ReadAll(carrier);
    const auto block = UnlockLastBlock(carrier, "old123");
    ASSERT_TRUE(block);
    struct Case {
        NewBlock replacement;
        Status status;
    } cases[] = {
        {{BlockKind::File, "abcd", {}, carrier}, Status::SameFile},
        {{BlockKind::File, "abcd", {}, PathOf("missing")}, Status::OpenFailed},
        {{BlockKind::File, "abcd", {}, "/dev/zero"}, Status::NotRegularFile},
        {{BlockKind::Text, "", "text", {}}, Status::InvalidArgument},
        {{BlockKind::Text, "abcd", std::string("a\0b", 3), {}}, Status::InvalidArgument},
    };
    for (const auto& c : cases) {
        // Each refusal comes before any write: the carrier as its own source, a missing file, a
        // device, an empty password, and text with a zero byte.
        EXPECT_EQ(ReplaceLastBlock(carrier, *block, c.replacement).status, c.status) << c.replacement.filePath;
        EXPECT_EQ(ReadAll(carrier), before);
    }
}

} // namespace
} // namespace tavrisk::core::test
