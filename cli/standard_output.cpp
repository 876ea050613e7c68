/*
 * Passes retrieved content to standard output as Write receives it. A pipe or file gets the bytes
 * raw. A terminal gets escaped slices, and their unfinished tail is held until the next piece or
 * until Finish, which must be called once after the last piece.
 */
#include "cli/standard_output.h"

#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "cli/utf8.h"
#include "core/secure_wipe.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tavrisk::cli {

namespace {

constexpr std::size_t kSlice = 64 * 1024;
constexpr std::size_t kHeldAtMost = 4; // an unfinished UTF-8 sequence, or a carriage return

} // namespace

ContentToStandardOutput::ContentToStandardOutput() : m_terminal(::isatty(STDOUT_FILENO) == 1)
{
    if (!m_terminal)
        return;
    m_held.reserve(kHeldAtMost);
    m_slice.reserve(kHeldAtMost + kSlice);
    // A byte escaped as \xHH takes four characters and a two-byte C1 character takes six, so four
    // times the input bounds the escaped form.
    m_shown.reserve(4 * (kHeldAtMost + kSlice)); // every byte escaped still fits
}

ContentToStandardOutput::~ContentToStandardOutput()
{
    core::detail::SecureWipe(m_held);
    core::detail::SecureWipe(m_slice);
    core::detail::SecureWipe(m_shown);
}

int ContentToStandardOutput::Write(std::span<const std::uint8_t> piece)
{
    if (piece.empty())
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
    m_endsWithLineFeed = bytes.back() == '\n';
    if (!m_terminal)
        return WriteAll(STDOUT_FILENO, bytes) ? 0 : errno;
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), kSlice);
        m_slice.assign(m_held);
        m_slice.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // Example: a slice ending in E2 82, the first two bytes of a three-byte sequence, gets
        // ready = size - 2, and those two bytes open the next slice.
        std::size_t ready = Utf8CompleteLength(m_slice);
        // A final carriage return waits for the next piece, since only a line feed right after it
        // keeps AppendEscaped from escaping it.
        if (ready == m_slice.size() && m_slice.back() == '\r')
            --ready;
        m_held.assign(m_slice, ready);
        if (const int error = Show(std::string_view(m_slice).substr(0, ready)); error != 0)
            return error;
    }
    return 0;
}

int ContentToStandardOutput::Finish()
{
    if (!m_terminal)
        return 0;
    int error = Show(m_held);
    // Also true when no non-empty piece came, so an empty retrieval still ends with a line feed.
    if (error == 0 && !m_endsWithLineFeed)
        error = WriteAll(STDOUT_FILENO, "\n") ? 0 : errno;
    return error;
}

int ContentToStandardOutput::Show(std::string_view text)
{
    m_shown.clear();
    AppendEscaped(m_shown, text, true);
    return WriteAll(STDOUT_FILENO, m_shown) ? 0 : errno;
}

} // namespace tavrisk::cli
