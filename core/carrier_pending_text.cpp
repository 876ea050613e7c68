// The pending note's text: the file it is bound to and the operation's record,
// and the rules that tell a note of ours from a foreign one.

#include "core/carrier_pending.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tavrisk::core::detail {

namespace {

// The trailing space separates the tag from "dev=". A note with any other tag fails to parse and
// so counts as foreign.
constexpr std::string_view kNoteTag = "tavrisk-note 2 ";
constexpr std::uint64_t kMaxOffset = std::uint64_t{1} << 62; // far beyond any file, no overflow below
constexpr std::uint64_t kMaxBlockLength = static_cast<std::uint64_t>(kMaxLengthWord) + 8;

// On a mismatch the text is left untouched, which lets ParsePendingRecord try "append", "copy" and
// "replace" in turn on the same input.
bool Expect(std::string_view& text, std::string_view literal)
{
    if (!text.starts_with(literal))
        return false;
    text.remove_prefix(literal.size());
    return true;
}

template <class Number>
bool ReadNumber(std::string_view& text, Number* value)
{
    // from_chars skips no whitespace, rejects a sign for unsigned targets, and reports a value too
    // large for Number as an error. Any of these makes the number unreadable.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (ec != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// Space-separated unsigned numbers filling values, nothing after them.
bool ReadNumbers(std::string_view text, std::initializer_list<std::uint64_t*> values)
{
    // Each number needs exactly one space before it. For example, " 100 200" fills two values, but
    // "  100" fails because ReadNumber then meets a space.
    for (std::uint64_t* value : values) {
        if (!Expect(text, " ") || !ReadNumber(text, value))
            return false;
    }
    // Anything left after the last number, even a trailing space, rejects the whole record.
    return text.empty();
}

bool IsBlockLength(std::uint64_t length)
{
    return length >= kMinBlockLength && length <= kMaxBlockLength;
}

} // namespace

NoteOwner OwnerOf(const FileIdentity& identity)
{
    return {identity.deviceMajor, identity.deviceMinor, identity.inode, identity.birth};
}

bool NoteBelongsTo(const NoteOwner& owner, const FileIdentity& identity)
{
    // Birth presence must match too, so a note that names a birth time never belongs to a file
    // that now reports none, and the reverse.
    if (owner.deviceMajor != identity.deviceMajor || owner.deviceMinor != identity.deviceMinor
        || owner.inode != identity.inode || owner.birth != identity.birth)
        return false;
    // Without a birth time an inode number may have been given to a restored
    // copy; such a copy got its old modification time back after it was
    // written, so its change time is later. Our writes leave the two equal.
    return owner.birth || identity.changed == identity.modified;
}

std::string FormatNoteOwner(const NoteOwner& owner)
{
    // "none" stays when there is no birth time; ParsePendingNote reads that back as nullopt.
    char birth[48] = "none";
    if (owner.birth)
        std::snprintf(birth, sizeof birth, "%lld.%09u", static_cast<long long>(owner.birth->seconds),
                      owner.birth->nanoseconds);
    return std::string(kNoteTag) + "dev=" + std::to_string(owner.deviceMajor) + ':'
           + std::to_string(owner.deviceMinor) + " ino=" + std::to_string(owner.inode) + " birth=" + birth;
}

std::string FormatPendingRecord(const PendingRecord& record)
{
    switch (record.kind) {
    case PendingRecord::Kind::Append:
        return "append " + std::to_string(record.formerSize) + ' ' + std::to_string(record.limit);
    case PendingRecord::Kind::Copy:
        return "copy " + std::to_string(record.formerSize) + ' ' + std::to_string(record.start) + ' '
               + std::to_string(record.limit);
    case PendingRecord::Kind::Replace:
        break;
    }
    // Replace is formatted after the switch so every kind returns a string. Its field order is S F
    // C N, which ParsePendingRecord reads back in the same order.
    return "replace " + std::to_string(record.start) + ' ' + std::to_string(record.formerSize) + ' '
           + std::to_string(record.copyAt) + ' ' + std::to_string(record.newLength);
}

std::string FormatPendingNote(const NoteOwner& owner, const PendingRecord& record)
{
    return FormatNoteOwner(owner) + ' ' + FormatPendingRecord(record);
}

std::optional<PendingRecord> ParsePendingRecord(std::string_view text)
{
    PendingRecord record;
    if (Expect(text, "append")) {
        record.kind = PendingRecord::Kind::Append;
        if (!ReadNumbers(text, {&record.formerSize, &record.limit}))
            return std::nullopt;
        // An append always starts at the former end, so start is implied rather than stored.
        record.start = record.formerSize;
    } else if (Expect(text, "copy")) {
        record.kind = PendingRecord::Kind::Copy;
        if (!ReadNumbers(text, {&record.formerSize, &record.start, &record.limit}))
            return std::nullopt;
    } else if (Expect(text, "replace")) {
        record.kind = PendingRecord::Kind::Replace;
        if (!ReadNumbers(text, {&record.start, &record.formerSize, &record.copyAt, &record.newLength}))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Only what our writers record: one block of a possible length, written
    // at the end (append), or past both blocks (copy and replace).
    if (record.kind != PendingRecord::Kind::Replace) {
        // For example, append 1000 1100 gives start 1000, a gap of 0 and a block of 100, which
        // must pass IsBlockLength. Requiring start < limit also keeps limit - start from wrapping.
        if (record.limit > kMaxOffset || record.start < record.formerSize || record.start >= record.limit
            || record.start - record.formerSize > kMaxBlockLength || !IsBlockLength(record.limit - record.start))
            return std::nullopt;
        return record;
    }
    // Requires start < formerSize, an old block of F - S bytes, and C exactly as the writer
    // derives it. For S=100, F=300, N=50, C = max(300, 150) = 300; with N=500, C = 600. Any other
    // C is refused.
    if (record.copyAt > kMaxOffset || record.formerSize <= record.start || !IsBlockLength(record.newLength)
        || !IsBlockLength(record.formerSize - record.start)
        || record.copyAt != std::max(record.formerSize, record.start + record.newLength))
        return std::nullopt;
    return record;
}

std::optional<ParsedNote> ParsePendingNote(std::string_view text)
{
    ParsedNote note;
    NoteOwner& owner = note.owner;
    // The fields must appear in exactly the order and spelling that FormatNoteOwner writes.
    if (!Expect(text, kNoteTag) || !Expect(text, "dev=") || !ReadNumber(text, &owner.deviceMajor)
        || !Expect(text, ":") || !ReadNumber(text, &owner.deviceMinor) || !Expect(text, " ino=")
        || !ReadNumber(text, &owner.inode) || !Expect(text, " birth="))
        return std::nullopt;
    if (!Expect(text, "none")) {
        FileTime birth;
        if (!ReadNumber(text, &birth.seconds) || !Expect(text, ".") || text.size() < 9
            || !std::all_of(text.begin(), text.begin() + 9, [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // Only the first nine characters are parsed, so a tenth digit is not absorbed into
        // nanoseconds. It then makes the check for a single space fail instead.
        std::string_view digits = text.substr(0, 9);
        if (!ReadNumber(digits, &birth.nanoseconds))
            return std::nullopt;
        text.remove_prefix(9);
        owner.birth = birth;
    }
    // One space separates the owner from the record, as FormatPendingNote joins them.
    if (!Expect(text, " "))
        return std::nullopt;
    const auto record = ParsePendingRecord(text);
    if (!record)
        return std::nullopt;
    note.record = *record;
    return note;
}

} // namespace tavrisk::core::detail
