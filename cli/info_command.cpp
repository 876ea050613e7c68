#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/json_text.h"
#include "cli/messages.h"
#include "cli/terminal_text.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace tavrisk::cli {

namespace {

// The kind as a reader sees it: for a legacy block only 0x31 is text, any
// other type byte is read as a file; a strong block keeps that inside its
// ciphertext.
const char* KindName(const core::BlockSummary& block)
{
    if (block.strong)
        return "strong (text or file: only the password tells)";
    return block.typeByte == core::kTextBlockType ? "legacy text" : "legacy file";
}

// The same for JSON: the cipher, and the kind where the block tells it.
std::string JsonBlock(const core::BlockSummary& block)
{
    const char* kind = block.strong ? "null" : block.typeByte == core::kTextBlockType ? "\"text\"" : "\"file\"";
    return "{\"offset\":" + std::to_string(block.offset) + ",\"length\":" + std::to_string(block.length) +
           ",\"cipher\":\"" + (block.strong ? "strong" : "legacy") + "\",\"kind\":" + kind + "}";
}

// Standard output through stdio: each carrier's listing is printed as it is
// found, so millions of tiny blocks cost no memory, and flushed once it is
// complete. The first failure is kept and ends the listing.
class Output {
public:
    bool Put(const std::string& text)
    {
        if (m_error == 0 && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
            m_error = errno != 0 ? errno : EIO;
        return m_error == 0;
    }
    bool Flush()
    {
        if (m_error == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
            m_error = errno != 0 ? errno : EIO;
        return m_error == 0;
    }
    int error() const { return m_error; }

private:
    int m_error = 0;
};

// "N: kind, offset X, length Y" per block; with several carriers each
// listing is headed by its path and a blank line parts them.
class TextListing {
public:
    TextListing(Output& out, bool named) : m_out(out), m_named(named) {}

    core::Error List(const std::string& carrier, const core::LockWait& lockWait)
    {
        m_headed = !m_named;
        std::uint64_t number = 0;
        const core::Error error = core::VisitBlocks(
            carrier,
            [&](const core::BlockSummary& block) {
                Head(carrier);
                return m_out.Put(std::to_string(++number) + ": " + KindName(block) + ", offset " +
                                 std::to_string(block.offset) + ", length " + std::to_string(block.length) + "\n");
            },
            lockWait);
        if (error && number == 0) {
            Head(carrier);
            m_out.Put(std::string(kNoHiddenData) + "\n");
        }
        m_out.Flush(); // what was found so far stays shown
        return error;
    }

private:
    void Head(const std::string& carrier)
    {
        if (m_headed)
            return;
        m_out.Put((m_any ? "\n" : "") + EscapeControls(carrier) + ":\n");
        m_headed = m_any = true;
    }

    Output& m_out;
    bool m_named;
    bool m_headed = false;
    bool m_any = false;
};

// JSON Lines: one object per carrier, {"path", "size", "blocks": [...]}, and
// "error" when the carrier could not be read (or only in part).
core::Error ListJson(Output& out, const std::string& carrier, const core::LockWait& lockWait)
{
    std::string path;
    AppendJsonString(path, carrier);
    bool opened = false;
    bool first = true;
    const core::Error error = core::VisitBlocks(
        carrier,
        [&](std::uint64_t size) {
            opened = out.Put("{\"path\":" + path + ",\"size\":" + std::to_string(size) + ",\"blocks\":[");
        },
        [&](const core::BlockSummary& block) {
            const bool put = out.Put((first ? "" : ",") + JsonBlock(block));
            first = false;
            return put;
        },
        lockWait);
    std::string end = opened ? "]" : "{\"path\":" + path;
    if (!error) {
        end += ",\"error\":";
        AppendJsonString(end, DescribeError(error));
    }
    out.Put(end + "}\n");
    out.Flush();
    return error;
}

} // namespace

int RunInfo(const CommandLine& commandLine)
{
    Output out;
    TextListing text(out, commandLine.carriers.size() > 1);
    int exitCode = kExitSuccess;
    for (const std::string& carrier : commandLine.carriers) {
        const core::Error error = commandLine.json ? ListJson(out, carrier, LockWaitFor(commandLine))
                                                   : text.List(carrier, LockWaitFor(commandLine));
        if (out.error() != 0)
            return OutputFailed(out.error());
        // One carrier that cannot be read does not stop the others.
        if (!error)
            exitCode = Fail(error, carrier);
    }
    return exitCode;
}

} // namespace tavrisk::cli
