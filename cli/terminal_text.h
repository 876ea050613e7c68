#pragma once
// Text that came from a carrier, made safe to show: a stored name or text may
// hold escape sequences (an OSC 52 clipboard write, a cursor move) that a
// terminal would obey. Control characters and bytes that are not UTF-8 are
// shown as escapes instead.

#include <string>
#include <string_view>

namespace tavrisk::cli {

// C0 controls, DEL and bytes outside valid UTF-8 become \xHH, C1 controls
// (U+0080 to U+009F) \u00HH; a backslash stays as it is. keepLineBreaks
// leaves line feeds, tabs and the carriage return of a CR LF line end alone
// (a multi-line text stays readable); a lone carriage return, which could
// print over what came before it, is escaped.
std::string EscapeControls(std::string_view text, bool keepLineBreaks = false);
// The same, appended to out.
void AppendEscaped(std::string& out, std::string_view text, bool keepLineBreaks);

} // namespace tavrisk::cli
