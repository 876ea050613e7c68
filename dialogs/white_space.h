#pragma once
// Trimming of the dialogs' entries. White space is the C locale's set (space,
// tab, line feed, vertical tab, form feed, carriage return) and the Unicode
// line and paragraph separators, which a text box holds for line breaks; other
// Unicode spaces such as the no-break space are part of the entry.

#include <QString>

bool IsDialogWhiteSpace(QChar c);

// Removes trailing, then leading white space; white space inside stays.
QString TrimWhiteSpace(const QString& text);
