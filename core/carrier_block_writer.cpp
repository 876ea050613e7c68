#include "core/carrier_block_writer.h"

#include "core/carrier_test_hooks.h"
#include "core/secure_wipe.h"
#include "core/strong_carrier.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <vector>

namespace tavrisk::core::testing {

CarrierTestHooks& TestHooks()
{
    static CarrierTestHooks hooks;
    return hooks;
}

} // namespace tavrisk::core::testing

namespace tavrisk::core::detail {

namespace {

Error CheckPasswordArgument(std::string_view password)
{
    if (password.empty() || password.size() > kMaxStoredPasswordLength)
        return Failure(Status::InvalidArgument);
    // The check reads a stored password up to its first zero byte, so a block
    // under such a password could never be opened again.
    if (password.find('\0') != std::string_view::npos)
        return Failure(Status::InvalidArgument);
    return Success();
}

// Fills a bounded buffer with block bytes and writes it out whenever it is
// full. Bytes from block offset 2 up to the length word go through the scramble.
class BlockStream {
public:
    BlockStream(int fd, std::uint64_t offset, std::string_view password)
        : m_fd(fd), m_offset(offset), m_password(password), m_buffer(kChunkSize) {}
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;
    // File content sits in the buffer unscrambled between its read and Commit.
    ~BlockStream() { SecureWipe(m_buffer); }

    // Free room in the buffer, after writing it out if it was full. errno in *error.
    std::span<std::uint8_t> Room(int* error)
    {
        *error = m_used == m_buffer.size() ? Flush() : 0;
        return std::span(m_buffer).subspan(m_used);
    }
    // count bytes placed at Room() are now part of the block.
    void Commit(std::size_t count, bool scrambled)
    {
        if (scrambled)
            ScrambleWithPassword(std::span(m_buffer).subspan(m_used, count), m_password, m_blockPos - 2);
        m_used += count;
        m_blockPos += count;
    }
    int Put(std::span<const std::uint8_t> bytes, bool scrambled)
    {
        while (!bytes.empty()) {
            int error = 0;
            const auto room = Room(&error);
            if (error != 0)
                return error;
            const std::size_t count = std::min(room.size(), bytes.size());
            std::copy_n(bytes.begin(), count, room.begin());
            Commit(count, scrambled);
            bytes = bytes.subspan(count);
        }
        return 0;
    }
    int Flush()
    {
        const int error = WriteAllAt(m_fd, std::span(m_buffer).first(m_used), m_offset);
        m_offset += m_used;
        m_used = 0;
        return error;
    }

private:
    int m_fd;
    std::uint64_t m_offset;      // carrier offset of m_buffer[0]
    std::string_view m_password;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_blockPos = 0; // block offset of the next byte
};

// Streams the file to hide into the block. Stops with SourceChanged when it
// yields fewer or more bytes than its length when it was opened.
Error StreamSource(BlockStream& stream, const PreparedBlock& block, const std::string& carrierPath)
{
    const int fd = block.source.fd.get();
    const auto expected = static_cast<std::uint64_t>(block.source.info.st_size);
    std::uint64_t done = 0;
    while (done < expected) {
        int error = 0;
        auto room = stream.Room(&error);
        if (error != 0)
            return Failure(Status::WriteFailed, carrierPath, error);
        room = room.first(static_cast<std::size_t>(std::min<std::uint64_t>(room.size(), expected - done)));
        if (auto hook = testing::TestHooks().beforeSourceRead) {
            if (const int error = hook(block.sourcePath, done); error != 0)
                return Failure(Status::ReadFailed, block.sourcePath, error);
        }
        std::size_t got = 0;
        if (const int readError = ReadAt(fd, room, done, &got); readError != 0)
            return Failure(Status::ReadFailed, block.sourcePath, readError);
        if (got == 0)
            return Failure(Status::SourceChanged, block.sourcePath);
        stream.Commit(got, true);
        done += got;
    }
    // The end must be where it was: one more read finds nothing and fstat agrees.
    std::uint8_t probe = 0;
    std::size_t got = 0;
    if (const int readError = ReadAt(fd, std::span(&probe, 1), expected, &got); readError != 0)
        return Failure(Status::ReadFailed, block.sourcePath, readError);
    int statError = 0;
    const auto size = FileSize(fd, &statError);
    if (!size)
        return Failure(Status::ReadFailed, block.sourcePath, statError);
    if (got != 0 || *size != expected)
        return Failure(Status::SourceChanged, block.sourcePath);
    return Success();
}

auto AsBytes(std::string_view text)
{
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

PreparedBlock::~PreparedBlock()
{
    SecureWipe(password);
    SecureWipe(text);
}

Result<PreparedBlock> PrepareTextBlock(std::string_view password, std::string_view text)
{
    if (auto error = CheckPasswordArgument(password); !error)
        return error;
    if (text.find('\0') != std::string_view::npos)
        return Failure(Status::InvalidArgument);
    const auto length = TextBlockLength(password.size(), text.size());
    if (!length)
        return Failure(Status::PayloadTooLarge);
    PreparedBlock block;
    block.kind = BlockKind::Text;
    block.password = password;
    block.text = text;
    block.length = *length;
    return block;
}

Error OpenFileToHide(PreparedBlock& block, const FileToHide& file)
{
    block.kind = BlockKind::File;
    block.sourcePath = file.path;
    block.name = file.name.value_or(FileNameOfPath(file.path));
    if (block.name.size() > kMaxNameLength)
        return Failure(Status::NameTooLong, file.path);
    auto source = file.fd >= 0 ? AdoptRegularFile(file.fd, file.path) : OpenRegularFile(file.path, O_RDONLY);
    if (!source)
        return source.error();
    block.source = std::move(*source);
    if (auto hook = testing::TestHooks().afterSourceOpened)
        hook(file.path);
    return Success();
}

Result<PreparedBlock> PrepareFileBlock(std::string_view password, const FileToHide& file)
{
    if (auto error = CheckPasswordArgument(password); !error)
        return error;
    PreparedBlock block;
    block.password = password;
    if (auto error = OpenFileToHide(block, file); !error)
        return error;
    const auto length = FileBlockLength(password.size(), block.name.size(),
                                        static_cast<std::uint64_t>(block.source.info.st_size));
    if (!length)
        return Failure(Status::PayloadTooLarge, file.path);
    block.length = *length;
    return block;
}

bool IsSameFile(const PreparedBlock& block, const struct stat& carrier)
{
    return block.kind == BlockKind::File && block.source.info.st_dev == carrier.st_dev
           && block.source.info.st_ino == carrier.st_ino;
}

Error WriteBlockAt(int carrierFd, std::uint64_t offset, const PreparedBlock& block,
                   const std::string& carrierPath)
{
    if (block.cipher == BlockCipher::Strong)
        return WriteStrongBlockAt(carrierFd, offset, block, carrierPath);
    BlockStream stream(carrierFd, offset, block.password);
    auto head = BuildBlockHead(block.kind, block.password, block.name);
    WipeOnExit wipeHead(head); // the encoded password, unscrambled
    const auto trailer = BuildTrailer(block.length);
    auto writeFailed = [&](int error) { return Failure(Status::WriteFailed, carrierPath, error); };

    if (const int error = stream.Put(std::span(head).first(2), false); error != 0)
        return writeFailed(error);
    if (const int error = stream.Put(std::span(head).subspan(2), true); error != 0)
        return writeFailed(error);
    if (block.kind == BlockKind::Text) {
        if (const int error = stream.Put(AsBytes(block.text), true); error != 0)
            return writeFailed(error);
    } else if (auto error = StreamSource(stream, block, carrierPath); !error) {
        return error;
    }
    if (const int error = stream.Put(trailer, false); error != 0)
        return writeFailed(error);
    if (const int error = stream.Flush(); error != 0)
        return writeFailed(error);
    return Success();
}

void ReachStep(const char* step, const std::string& carrierPath)
{
    if (auto hook = testing::TestHooks().atStep)
        hook(step, carrierPath);
}

AppendRollback::~AppendRollback()
{
    if (m_armed && TruncateFile(m_fd, m_length) == 0 && SyncFile(m_fd) == 0)
        m_note.End();
}

Error WriteRecordedBlock(int carrierFd, const PreparedBlock& block, const std::string& carrierPath,
                         std::uint64_t formerSize, std::uint64_t offset, PendingRecord::Kind kind,
                         PendingNote& note)
{
    // The note first: a kill from here on leaves a tail that the next
    // operation recognises and cuts back to formerSize.
    PendingRecord record;
    record.kind = kind;
    record.formerSize = formerSize;
    record.start = offset;
    record.limit = offset + block.length;
    if (auto error = note.Begin(record); !error)
        return error;
    ReachStep("recorded", carrierPath);
    if (auto error = WriteBlockAt(carrierFd, offset, block, carrierPath); !error)
        return error;
    if (const int error = SyncFile(carrierFd); error != 0)
        return Failure(Status::WriteFailed, carrierPath, error);
    ReachStep("written", carrierPath);
    return Success();
}

Error AppendBlock(int carrierFd, const PreparedBlock& block, const std::string& carrierPath)
{
    int statError = 0;
    const auto size = FileSize(carrierFd, &statError);
    if (!size)
        return Failure(Status::OpenFailed, carrierPath, statError);
    PendingNote note(carrierFd, carrierPath);
    AppendRollback rollback(carrierFd, *size, note);
    if (auto error = WriteRecordedBlock(carrierFd, block, carrierPath, *size, *size, PendingRecord::Kind::Append, note);
        !error)
        return error;
    // The block is whole and flushed: from here no repair takes it away.
    rollback.Release();
    note.End();
    return Success();
}

} // namespace tavrisk::core::detail
