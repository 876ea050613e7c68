#pragma once
// The recent-file list of the File menu: at most four full paths, most recent
// first, read from the settings at start-up and written back at shut-down
// (framework/settings.h). Menu entries show each path shortened to at most 30
// characters by leaving out middle folders.

#include "framework/settings.h"

#include <QString>
#include <QStringList>

inline constexpr int kRecentFileDisplayLength = 30;

// The path as the menu shows it: the file name alone when the file lies in
// currentFolder; the whole path when it fits in maxLength; else the first
// folder, "/...", as many of the last folders as fit, and the file name; the
// file name alone when not even that fits (a name longer than maxLength is
// shown whole).
QString AbbreviatePath(const QString& path, int maxLength, const QString& currentFolder);

// The menu text of entry index (0-based): "&1 " and the shortened path, with
// any '&' of the path doubled so it shows instead of marking a mnemonic.
QString RecentFileMenuText(int index, const QString& displayName);

class CRecentFileList {
public:
    explicit CRecentFileList(int size = kRecentFileCount, int maxDisplayLength = kRecentFileDisplayLength);

    // Puts path (made absolute) at the top; an equal entry moves up instead of
    // repeating, and the oldest falls off past the size.
    void Add(const QString& path);
    void Remove(int index);
    void Clear() { m_files.clear(); }

    int GetSize() const { return m_size; }
    int count() const { return static_cast<int>(m_files.size()); }
    const QStringList& files() const { return m_files; }
    QString at(int index) const { return m_files.value(index); }
    QString GetDisplayName(int index, const QString& currentFolder) const;

    void ReadList();
    void WriteList() const;

private:
    QStringList m_files;
    int m_size;
    int m_maxDisplayLength;
};
