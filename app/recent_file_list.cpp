/*
 * Keeps recent paths in normalized absolute form, newest first, trimmed to the list size, and
 * loads or saves them through the settings functions. AbbreviatePath and RecentFileMenuText turn a
 * stored path into menu text.
 */
#include "app/recent_file_list.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString NormalizedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace

QString AbbreviatePath(const QString& path, int maxLength, const QString& currentFolder)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path without any slash is returned whole before any folder handling.
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    if (slash < 0)
        return path;
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    // Folders are compared after cleanPath, so "/a/b/" and "/a/b" count as the same folder.
    if (!currentFolder.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(currentFolder))
        return name;
    if (path.size() <= maxLength)
        return path;
    if (name.size() > maxLength)
        return name;

    // "/a/b/c/d/name": folders a, b, c, d. The first one stays as an anchor
    // when others follow it; middle folders go from the left until it fits.
    QStringList folders = folder.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const bool absolute = path.startsWith(QLatin1Char('/'));
    if (absolute)
        folders.removeFirst();
    // Empty parts from doubled slashes are dropped. For example,
    // "/home/user/pictures/holiday/beach.jpg" with limit 30 keeps "/home" as the head, then drops
    // "user" (41 characters) and "pictures" (36), and returns "/home/.../holiday/beach.jpg" at 27
    // characters.
    folders.removeAll(QString());
    QString head;
    if (folders.size() >= 2)
        head = (absolute ? QStringLiteral("/") : QString()) + folders.takeFirst();
    // A relative path with no head starts with "..." so no leading slash appears. An absolute path
    // always keeps its leading slash.
    const QString ellipsis = (head.isEmpty() && !absolute) ? QStringLiteral("...") : QStringLiteral("/...");
    while (true) {
        QString candidate = head + ellipsis;
        for (const QString& kept : folders)
            candidate += QLatin1Char('/') + kept;
        candidate += QLatin1Char('/') + name;
        if (candidate.size() <= maxLength)
            return candidate;
        // Once no middle folder is left to drop, only the file name remains.
        if (folders.isEmpty())
            return name;
        folders.removeFirst();
    }
}

QString RecentFileMenuText(int index, const QString& displayName)
{
    QString shown = displayName;
    // For example, index 0 with "a&b.jpg" gives "&1 a&&b.jpg", which the menu shows as "1 a&b.jpg"
    // with mnemonic 1.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

CRecentFileList::CRecentFileList(int size, int maxDisplayLength)
    : m_size(size), m_maxDisplayLength(maxDisplayLength)
{
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString normalized = NormalizedPath(path);
    // Comparison is on the normalized form, so two spellings of the same file collapse into one
    // entry.
    m_files.removeAll(normalized);
    m_files.prepend(normalized);
    while (m_files.size() > m_size)
        m_files.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

QString CRecentFileList::GetDisplayName(int index, const QString& currentFolder) const
{
    return AbbreviatePath(at(index), m_maxDisplayLength, currentFolder);
}

void CRecentFileList::ReadList()
{
    m_files = LoadRecentFileList(m_size);
}

void CRecentFileList::WriteList() const
{
    SaveRecentFileList(m_files, m_size);
}
