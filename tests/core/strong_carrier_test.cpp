// Strong blocks on real carrier files: round trips, stacking beside legacy
// blocks, wrong passwords (the legacy check's collisions among them), and
// every kind of tampering rejected with nothing changed and nothing written.

#include "carrier_test_support.h"
#include "core/carrier_test_hooks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrisk::core::test {
namespace {

// Shorthands for the chunk and header sizes used in the offset arithmetic below.
constexpr std::size_t C = kStrongChunkSize;
constexpr std::size_t H = kStrongHeaderSize;

// Blocks are written at Argon2's lowest cost here (the reader accepts it);
// one test keeps the real cost to show what new blocks carry.
class StrongCarrier : public CheapStrongTest {
protected:

    // Returns an empty path when extraction fails, after recording the failure.
    std::string Extracted(const std::string& carrier, const UnlockedBlock& block, const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        auto path = ExtractHiddenFile(carrier, block, folder, false);
        EXPECT_TRUE(path) << StatusName(path.status());
        return path ? *path : std::string();
    }
};

// Every password that passes the legacy check of a block whose stored
// password is stored (n bytes, n >= 4): the check unscrambles with the typed
// password's first four bytes, so the candidates fall apart into four
// independent classes of positions (i mod 4) and are enumerated per class.
// Each is confirmed with CheckPassword itself.
std::vector<std::string> LegacyCollisions(const Bytes& legacyBlock)
{
    // Byte 1 is the stored password's length n, and its scrambled bytes start at offset 2.
    const std::size_t n = legacyBlock[1];
    // dec undoes one position. It XORs with the key byte (zero past the key's end), then subtracts
    // kEncodingOffset, wrapping in uint8.
    const auto dec = [&](std::size_t i, std::uint8_t y) {
        const std::uint8_t key = i < kPasswordKey.size() ? static_cast<std::uint8_t>(kPasswordKey[i]) : 0;
        return static_cast<std::uint8_t>((y ^ key) - kEncodingOffset);
    };
    std::vector<std::string> found;
    // k is the length of the typed password, from 1 to n.
    for (std::size_t k = 1; k <= n; ++k) {
        // Per class j: the admissible first byte x and what it makes of the class's later positions.
        std::vector<std::vector<std::string>> classes(4);
        for (std::size_t j = 0; j < 4; ++j) {
            // Class j's first byte x is typed byte j, tried as 1 to 255 when j < k and as 0 when
            // the typed password has no byte j. XORing x into every stored byte i ≡ j (mod 4)
            // gives what the check decodes there.
            for (int x = j < k ? 1 : 0; x <= (j < k ? 255 : 0); ++x) {
                std::string bytes(k, '\0');
                bool good = true;
                for (std::size_t i = j; i < n && good; i += 4) {
                    const std::uint8_t d = dec(i, legacyBlock[2 + i] ^ static_cast<std::uint8_t>(x));
                    if (i < k) {
                        // Decoded bytes inside the typed length must be nonzero. For the first
                        // four positions they must equal the typed byte x itself; from position 4
                        // on, they become the typed bytes.
                        good = d != 0 && (i >= 4 || d == x);
                        bytes[i] = static_cast<char>(d);
                    } else if (i == k) {
                        good = d == 0; // the decoded password must end right after the typed one
                    }
                }
                if (good)
                    classes[j].push_back(bytes);
            }
        }
        // Each class fixes only the positions i ≡ j (mod 4), so one candidate from each class
        // makes a whole password. The number found for this k is the product of the four class
        // sizes.
        for (const auto& a : classes[0])
            for (const auto& b : classes[1])
                for (const auto& c : classes[2])
                    for (const auto& d : classes[3]) {
                        std::string typed(k, '\0');
                        for (std::size_t i = 0; i < k; ++i)
                            typed[i] = (i % 4 == 0 ? a : i % 4 == 1 ? b : i % 4 == 2 ? c : d)[i];
                        found.push_back(typed);
                    }
    }
    return found;
}

// Writes at the default cost, checks the cost in the parsed header, then opens the block with the
// right password.
TEST_F(StrongCarrier, NewBlocksCarryTheInteractiveCostAndReadBack)
{
    // The default cost is used in this test only, so the header shows what new blocks carry.
    core::testing::SetStrongWriteCost(std::nullopt);
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "correct horse", "Meet me at noon", BlockCipher::Strong));
    const Bytes bytes = ReadAll(carrier);
    // The block begins right after the picture.
    const std::size_t start = JpegLikeImage().size();
    const auto header = ParseStrongHeader(std::span(bytes).subspan(start));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->cost, (StrongCost{2, 65536})); // 2 passes over 64 MiB
    const auto block = UnlockLastBlock(carrier, "correct horse");
    ASSERT_TRUE(block) << StatusName(block.status());
    EXPECT_EQ(block->cipher, BlockCipher::Strong);
    EXPECT_EQ(block->kind, BlockKind::Text);
    EXPECT_EQ(ReadHiddenText(carrier, *block).value(), "Meet me at noon");
    // Nothing of the text or the password is in the carrier in the clear.
    const std::string all(bytes.begin(), bytes.end());
    EXPECT_EQ(all.find("Meet me"), std::string::npos);
    EXPECT_EQ(all.find("correct"), std::string::npos);
}

TEST_F(StrongCarrier, TextAndFileRoundTripsAcrossChunkBoundaries)
{
    for (std::size_t size : {std::size_t{1}, C - 1, C, C + 1}) {
        const std::string carrier = MakeCarrier("text.jpg");
        const std::string text(size, 'x');
        ASSERT_TRUE(HideText(carrier, "password", text, BlockCipher::Strong)) << size;
        const auto block = UnlockLastBlock(carrier, "password");
        ASSERT_TRUE(block) << size;
        EXPECT_EQ(block->payloadLength, size);
        EXPECT_EQ(ReadHiddenText(carrier, *block).value(), text) << size;
    }
    const std::size_t name = std::string("report.doc").size();
    // A file's plaintext stream is 2 + name + content, where the name "report.doc" is 10 bytes. C
    // - 2 - name fills exactly one chunk, C - 1 - name spills one byte, and 5C/2 needs three
    // chunks.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, C - 2 - name, C - 1 - name, 5 * C / 2}) {
        const std::string carrier = MakeCarrier("file.jpg");
        const Bytes content = PatternBytes(size);
        ASSERT_TRUE(HideFile(carrier, "password", MakeFile("report.doc", content), BlockCipher::Strong)) << size;
        const auto block = UnlockLastBlock(carrier, "password");
        ASSERT_TRUE(block) << size;
        EXPECT_EQ(block->kind, BlockKind::File);
        EXPECT_EQ(block->fileName, "report.doc");
        EXPECT_EQ(block->payloadLength, size);
        const std::string out = Extracted(carrier, *block, PathOf("out" + std::to_string(size)));
        EXPECT_EQ(ReadAll(out), content) << size;
    }
}

TEST_F(StrongCarrier, StackedMixedKindsPeelOffInOrder)
{
    const std::string carrier = MakeCarrier();
    const Bytes content = PatternBytes(3000);
    const std::string file = MakeFile("a.bin", content);
    struct Layer {
        BlockCipher cipher;
        bool isFile;
        const char* password;
    };
    const Layer layers[] = {{BlockCipher::Legacy, false, "old1"},
                            {BlockCipher::Strong, true, "strong-one"},
                            {BlockCipher::Legacy, true, "old2"},
                            {BlockCipher::Strong, false, "strong-two"}};
    for (const Layer& layer : layers) {
        const Error error = layer.isFile ? HideFile(carrier, layer.password, file, layer.cipher)
                                         : HideText(carrier, layer.password, "text", layer.cipher);
        ASSERT_TRUE(error) << StatusName(error.status);
    }
    const auto listed = ListBlocks(carrier);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 4u);
    // The list is newest first: 0x53 for both strong blocks, 0x32 for the legacy file and 0x31 for
    // the legacy text.
    const std::vector<std::uint8_t> types = {(*listed)[0].typeByte, (*listed)[1].typeByte, (*listed)[2].typeByte,
                                             (*listed)[3].typeByte};
    EXPECT_EQ(types, (std::vector<std::uint8_t>{0x53, 0x32, 0x53, 0x31}));
    EXPECT_TRUE((*listed)[0].strong && !(*listed)[1].strong && (*listed)[2].strong && !(*listed)[3].strong);

    // Peels the blocks newest first; each cut exposes the next older block.
    for (int i = 3; i >= 0; --i) {
        const Layer& layer = layers[i];
        const auto block = UnlockLastBlock(carrier, layer.password);
        ASSERT_TRUE(block) << i;
        EXPECT_EQ(block->cipher, layer.cipher) << i;
        if (layer.isFile)
            EXPECT_EQ(ReadAll(Extracted(carrier, *block, PathOf("out" + std::to_string(i)))), content) << i;
        else
            EXPECT_EQ(ReadHiddenText(carrier, *block).value(), "text") << i;
        ASSERT_TRUE(CutLastBlock(carrier, *block));
    }
    // With all four blocks cut, only the picture remains.
    EXPECT_EQ(ReadAll(carrier), JpegLikeImage());
}

TEST_F(StrongCarrier, WrongPasswordsIncludingLegacyCollisionsChangeNothing)
{
    const std::string password = "hunter22";
    // A legacy block with the same password, used only to list the passwords its check would
    // accept.
    const Bytes legacy = BuildTextBlock(password, "the text");
    const auto collisions = LegacyCollisions(legacy);
    // The legacy kind lets thousands of other passwords through.
    ASSERT_GT(collisions.size(), 1000u);
    // Each candidate is confirmed against the legacy check.
    for (const std::string& typed : collisions)
        ASSERT_TRUE(CheckPassword(legacy, typed)) << "not a collision: " << typed;

    const std::string carrier = MakeCarrier();
    // The same password, now on a strong block.
    ASSERT_TRUE(HideText(carrier, password, "the text", BlockCipher::Strong));
    const Bytes before = ReadAll(carrier);
    std::size_t refused = 0;
    for (const std::string& typed : collisions) {
        // The real password is itself a candidate (k = n = 8). The count below shows it appears
        // exactly once.
        if (typed == password)
            continue;
        ASSERT_EQ(UnlockLastBlock(carrier, typed).status(), Status::WrongPassword) << typed;
        ++refused;
    }
    EXPECT_EQ(refused, collisions.size() - 1);
    for (const char* typed : {"hunter2", "hunter222", "Hunter22", "hunter22 ", "old1"})
        EXPECT_EQ(UnlockLastBlock(carrier, typed).status(), Status::WrongPassword) << typed;
    // An empty password is refused as an invalid argument rather than as a wrong password.
    EXPECT_EQ(UnlockLastBlock(carrier, "").status(), Status::InvalidArgument);
    // Failed unlocks leave the carrier untouched, and the real password still opens it.
    EXPECT_EQ(ReadAll(carrier), before);
    EXPECT_TRUE(UnlockLastBlock(carrier, password));
}

TEST_F(StrongCarrier, PasswordRuleAndFailedSourceLeaveTheCarrierAlone)
{
    const std::string carrier = MakeCarrier();
    // 7 and 1024 bytes lie just outside the 8 to 1023 byte password rule. Text containing a zero
    // byte is refused as well.
    for (std::size_t size : {std::size_t{7}, std::size_t{1024}})
        EXPECT_EQ(HideText(carrier, std::string(size, 'p'), "t", BlockCipher::Strong).status, Status::InvalidArgument);
    EXPECT_EQ(HideText(carrier, "password", std::string("a\0b", 3), BlockCipher::Strong).status,
              Status::InvalidArgument);
    const std::string file = MakeFile("shrinks.bin", PatternBytes(C + 10));
    // Shrinks the source to 100 bytes right after the writer opens it, so its content no longer
    // matches what was planned.
    core::testing::TestHooks().afterSourceOpened = [](const std::string& path) {
        ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    };
    EXPECT_EQ(HideFile(carrier, "password", file, BlockCipher::Strong).status, Status::SourceChanged);
    // Cleared so that later hides in this process run without the hook.
    core::testing::TestHooks().afterSourceOpened = nullptr;
    // None of the refused calls appended anything.
    EXPECT_EQ(ReadAll(carrier), JpegLikeImage());
    EXPECT_TRUE(HideText(carrier, std::string(1023, 'p'), "t", BlockCipher::Strong));
    EXPECT_TRUE(UnlockLastBlock(carrier, std::string(1023, 'p')));
}

TEST_F(StrongCarrier, WriteFailuresAreRolledBack)
{
    // A file-size limit in a child process makes a write fail for real (the
    // chunks are written on a second thread, the header and trailer on this one).
    const std::string carrier = MakeCarrier();
    // A legacy block written in front shows that the rollback keeps earlier blocks.
    ASSERT_TRUE(HideText(carrier, "older1", "kept"));
    const Bytes before = ReadAll(carrier);
    const std::string file = MakeFile("big.bin", PatternBytes(3 * C));
    // The stream is 3C + 2 + 7 bytes ("big.bin"), so the fourth chunk needs 9 + 17 = 26 bytes. The
    // last room leaves only 20 bytes after three full chunks, and the earlier rooms stop the write
    // in the header, the first chunk or the third chunk.
    for (const std::uint64_t room : {std::uint64_t{0}, std::uint64_t{H + 10}, std::uint64_t{2 * C + 100},
                                     std::uint64_t{H + 3 * C + 3 * 17 + 20}}) {
        const pid_t child = ::fork();
        if (child == 0) {
            // Sets the file-size limit to the carrier's current size plus room.
            const rlimit limit{static_cast<rlim_t>(before.size() + room), static_cast<rlim_t>(before.size() + room)};
            // Exit code 99 flags a failed setrlimit, so the parent's check fails instead of
            // testing an unlimited write.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(99);
            // The child exits 0 only when the hide reports WriteFailed with EFBIG. _exit skips
            // exit handlers and stream flushes in the child.
            const Error error = HideFile(carrier, "password", file, BlockCipher::Strong);
            ::_exit(error.status == Status::WriteFailed && error.osError == EFBIG ? 0 : 1);
        }
        int status = 0;
        // The parent waits for each child before checking that the carrier is byte for byte as
        // before.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "room " << room;
        EXPECT_EQ(ReadAll(carrier), before) << "room " << room;
    }
}

TEST_F(StrongCarrier, HostileCostIsRefusedWithoutDerivation)
{
    // A block that asks for 4 GiB and 2^32-1 passes reads as no data at once.
    StrongHeader header;
    // Both cost words are at their maximum. The key is a default StrongKey, since the block must
    // be refused before any derivation.
    header.cost = {0xFFFFFFFFu, 0xFFFFFFFFu};
    StrongKey key;
    const std::string carrier = MakeCarrier();
    AppendAll(carrier, BuildStrongBlock(key, header, BlockKind::Text, {}, ToBytes("x")));
    // Because the header's cost is refused, the block is not taken as hidden data at all.
    EXPECT_EQ(UnlockLastBlock(carrier, "password").status(), Status::NoHiddenData);
}

TEST_F(StrongCarrier, ReplacingAStrongBlock)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "first-pass", "old text", BlockCipher::Strong));
    auto block = UnlockLastBlock(carrier, "first-pass");
    ASSERT_TRUE(block);
    // The replacement changes both the content and the password.
    NewBlock strong{BlockKind::Text, "second-pass", "new text", {}, BlockCipher::Strong};
    ASSERT_TRUE(ReplaceLastBlock(carrier, *block, strong));
    // The old password no longer opens the last block.
    EXPECT_EQ(UnlockLastBlock(carrier, "first-pass").status(), Status::WrongPassword);
    block = UnlockLastBlock(carrier, "second-pass");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->cipher, BlockCipher::Strong);
    EXPECT_EQ(ReadHiddenText(carrier, *block).value(), "new text");

    // The unlocked block, now stale, no longer acts.
    const auto stale = *block;
    NewBlock legacy{BlockKind::Text, "leg4", "legacy", {}, BlockCipher::Legacy};
    ASSERT_TRUE(ReplaceLastBlock(carrier, *block, legacy));
    // The copy taken before the second replacement is refused as CarrierChanged.
    EXPECT_EQ(CutLastBlock(carrier, stale).status, Status::CarrierChanged);
    block = UnlockLastBlock(carrier, "leg4");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->cipher, BlockCipher::Legacy);
    // The carrier now holds the picture plus exactly one legacy block, so the strong block was
    // replaced rather than kept.
    EXPECT_EQ(ReadAll(carrier).size(), JpegLikeImage().size() + BuildTextBlock("leg4", "legacy").size());
}

// A carrier holding one strong file block of three full chunks and a short
// fourth, and the block's offset in it.
struct Tampering {
    const char* what;
    // Changes the carrier's bytes; start is the block's offset.
    void (*apply)(Bytes& carrier, std::size_t start);
    bool unlocks; // the first chunk still authenticates: the damage shows while reading
};

void Flip(Bytes& bytes, std::size_t at)
{
    // Flips the lowest bit.
    bytes[at] ^= 0x01;
}

// The length passed is the block's length with the new trailer included: from start to the end of
// bytes, plus kTrailerSize.
void Retrail(Bytes& bytes, std::size_t start)
{
    // A new, well-formed trailer after cutting, as a forger would write it.
    const auto trailer = BuildTrailer(bytes.size() + kTrailerSize - start);
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
}

// After the H-byte header, each full chunk takes C + 17 bytes, so chunk index sits at start + H +
// index * (C + 17).
std::size_t ChunkAt(std::size_t start, std::size_t index)
{
    return start + H + index * (C + 17);
}

// Swaps two whole ranges of C + 17 bytes. It therefore fits only the three full chunks, indices 0
// to 2.
void SwapChunks(Bytes& bytes, std::size_t start, std::size_t a, std::size_t b)
{
    std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(ChunkAt(start, a)),
                     bytes.begin() + static_cast<std::ptrdiff_t>(ChunkAt(start, a) + C + 17),
                     bytes.begin() + static_cast<std::ptrdiff_t>(ChunkAt(start, b)));
}

// unlocks is false where chunk 0 is damaged or moved, or where the trailer no longer agrees with
// the block. ChunkAt(s, 2) + C is the first byte after chunk 2's first C bytes.
const Tampering kTamperings[] = {
    {"a byte of chunk 0", [](Bytes& b, std::size_t s) { Flip(b, ChunkAt(s, 0) + 1000); }, false},
    {"a byte of chunk 1", [](Bytes& b, std::size_t s) { Flip(b, ChunkAt(s, 1) + 5); }, true},
    {"a byte of chunk 2", [](Bytes& b, std::size_t s) { Flip(b, ChunkAt(s, 2) + C); }, true},
    {"a byte of chunk 3", [](Bytes& b, std::size_t s) { Flip(b, ChunkAt(s, 3)); }, true},
    {"the MAC of chunk 3", [](Bytes& b, std::size_t) { Flip(b, b.size() - kTrailerSize - 1); }, true},
    {"chunks 0 and 1 swapped", [](Bytes& b, std::size_t s) { SwapChunks(b, s, 0, 1); }, false},
    {"chunks 1 and 2 swapped", [](Bytes& b, std::size_t s) { SwapChunks(b, s, 1, 2); }, true},
    {"last chunk dropped", [](Bytes& b, std::size_t s) {
         // Drops chunk 3 whole, then Retrail writes a trailer with the new length so the block
         // still parses.
         b.resize(ChunkAt(s, 3));
         Retrail(b, s);
     }, true},
    {"last byte cut", [](Bytes& b, std::size_t s) {
         // Cuts the trailer and the last byte of chunk 3 before writing a new trailer.
         b.resize(b.size() - kTrailerSize - 1);
         Retrail(b, s);
     }, true},
    {"cut without a new trailer", [](Bytes& b, std::size_t) { b.resize(b.size() - 100); }, false},
    {"length word changed", [](Bytes& b, std::size_t) { Flip(b, b.size() - kTrailerSize); }, false},
};

TEST_F(StrongCarrier, EveryHeaderFieldIsAuthenticated)
{
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "password", "header test", BlockCipher::Strong));
    const Bytes good = ReadAll(carrier);
    const std::size_t start = JpegLikeImage().size();
    // Type, length byte, version, passes, memory, salt, stream header: each byte.
    for (std::size_t offset = 0; offset < H; ++offset) {
        Bytes bad = good;
        Flip(bad, start + offset);
        WriteAll(carrier, bad);
        const Status status = UnlockLastBlock(carrier, "password").status();
        // Either outcome is accepted, since a flipped header byte may break the parse or only the
        // key.
        EXPECT_TRUE(status == Status::WrongPassword || status == Status::NoHiddenData)
            << "offset " << offset << ": " << StatusName(status);
        // A failed unlock does not rewrite the carrier.
        EXPECT_EQ(ReadAll(carrier), bad);
    }
}

// Each tampering is written over the carrier from a fresh copy of the good bytes. Blocks that
// still unlock must then fail on extraction.
TEST_F(StrongCarrier, TamperedFileBlocksYieldNoFile)
{
    const Bytes content = PatternBytes(3 * C + 1000);
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideFile(carrier, "password", MakeFile("big.bin", content), BlockCipher::Strong));
    const Bytes good = ReadAll(carrier);
    const std::size_t start = JpegLikeImage().size();
    // The stream is 3C + 1000 + 2 + 7 bytes ("big.bin"), so chunk 3 carries 1009 plaintext bytes
    // plus 17, followed by the trailer.
    ASSERT_EQ(good.size(), ChunkAt(start, 3) + (3 * C + 1000 + 2 + 7 - 3 * C) + 17 + kTrailerSize);

    for (const Tampering& t : kTamperings) {
        Bytes bad = good;
        t.apply(bad, start);
        WriteAll(carrier, bad);
        // Each tampering extracts into its own folder, so an emptiness check sees only its own
        // output.
        const std::string folder = PathOf(std::string("out-") + t.what);
        std::filesystem::create_directories(folder);
        const auto block = UnlockLastBlock(carrier, "password");
        if (!t.unlocks) {
            const Status status = block.status();
            EXPECT_TRUE(status == Status::WrongPassword || status == Status::NoHiddenData)
                << t.what << ": " << StatusName(status);
        } else {
            ASSERT_TRUE(block) << t.what << ": " << StatusName(block.status());
            EXPECT_EQ(ExtractHiddenFile(carrier, *block, folder, false).status(), Status::DataDamaged) << t.what;
        }
        // No file is left in the folder, not even a partial one.
        EXPECT_TRUE(ListFolder(folder).empty()) << t.what;
        EXPECT_EQ(ReadAll(carrier), bad) << t.what;
    }
}

TEST_F(StrongCarrier, TamperedTextIsNeverShown)
{
    const std::string text(3 * C + 1000, 't');
    const std::string carrier = MakeCarrier();
    ASSERT_TRUE(HideText(carrier, "password", text, BlockCipher::Strong));
    const Bytes good = ReadAll(carrier);
    const std::size_t start = JpegLikeImage().size();
    for (const Tampering& t : kTamperings) {
        // Only cases that still unlock can reach ReadHiddenText; the others were covered for files
        // above.
        if (!t.unlocks)
            continue;
        Bytes bad = good;
        t.apply(bad, start);
        WriteAll(carrier, bad);
        const auto block = UnlockLastBlock(carrier, "password");
        ASSERT_TRUE(block) << t.what;
        // Damaged text is refused as a whole rather than returned in part.
        EXPECT_EQ(ReadHiddenText(carrier, *block).status(), Status::DataDamaged) << t.what;
    }
}

} // namespace
} // namespace tavrisk::core::test
