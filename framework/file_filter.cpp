/*
 * Splits the pipe-separated filter into description and pattern pairs, once to build Qt's name
 * filters and once to test a single file name. Both walks stop at the first empty description, or
 * when a description has no pattern part after it, so a trailing lone description is dropped.
 */
#include "framework/file_filter.h"

#include <QRegularExpression>

namespace {

// "*.jpg; *.jpeg" -> {"*.jpg", "*.jpeg"}; "*.*" -> {"*"}.
QStringList patternsOf(const QString& list)
{
    // Semicolons and whitespace both separate patterns, and SkipEmptyParts drops the blanks that
    // "; " would otherwise leave.
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    QStringList patterns = list.split(separators, Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    return patterns;
}

} // namespace

QStringList QtNameFilters(const QString& platformFilter)
{
    QStringList filters;
    const QStringList parts = platformFilter.split(QLatin1Char('|'));
    // Pairs until the empty description that "||" leaves at the end.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break;
        const QStringList patterns = patternsOf(parts[i + 1]);
        const QString qtPatterns = patterns.join(QLatin1Char(' '));
        // Does the description already end with "(same patterns)" as Qt reads them?
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        const bool closes = description.endsWith(QLatin1Char(')'));
        // For "Images (*.jpg *.jpeg)", open is 7 and mid takes the 12 characters between the
        // parentheses, "*.jpg *.jpeg". These must equal the joined patterns exactly, spacing
        // included, or a new group is appended.
        const bool usable = open >= 0 && closes
            && description.mid(open + 1, description.size() - open - 2) == qtPatterns;
        filters.append(usable ? description : description + QStringLiteral(" (") + qtPatterns + QLatin1Char(')'));
    }
    return filters;
}

QString QtFileDialogFilter(const QString& platformFilter)
{
    return QtNameFilters(platformFilter).join(QStringLiteral(";;"));
}

bool FileMatchesFilter(const QString& platformFilter, const QString& fileName)
{
    const QStringList parts = platformFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        for (const QString& pattern : patternsOf(parts[i + 1])) {
            // Each pattern is compiled again on every call, and wildcardToRegularExpression
            // anchors it so that the whole name must match.
            const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                                QRegularExpression::CaseInsensitiveOption);
            if (expression.match(fileName).hasMatch())
                return true;
        }
    }
    return false;
}
