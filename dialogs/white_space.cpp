/*
 * Decides what counts as white space in a dialog entry and trims it from both ends of the text.
 */
#include "dialogs/white_space.h"

bool IsDialogWhiteSpace(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r':
    case u'\u2028': case u'\u2029':
        return true;
    default:
        return false;
    }
}

QString TrimWhiteSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && IsDialogWhiteSpace(text.at(end - 1)))
        --end;
    qsizetype begin = 0;
    // Bounding begin by end makes text that is all white space come back empty.
    while (begin < end && IsDialogWhiteSpace(text.at(begin)))
        ++begin;
    return text.mid(begin, end - begin);
}
