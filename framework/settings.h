#pragma once
// The program's persistent settings, kept per user under the organisation
// "Local AppWizard-Generated Applications" and the application "Tavrisk",
// and the framework's own part of them: the recent-file list (section
// "Recent File List", values File1..File4, most recent first). Higher layers
// keep their settings in the same store (OpenAppSettings).

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

inline constexpr int kRecentFileCount = 4;

QString SettingsOrganization();     // "Local AppWizard-Generated Applications"
QString SettingsApplication();      // "Tavrisk"
QString RecentFileSection();        // "Recent File List"
QString RecentFileKey(int number);  // "File1" for 1, ...

// The user's settings store for this program.
std::unique_ptr<QSettings> OpenAppSettings();

// Reads File1..FileN in order, skipping missing or empty values (a hand-edited
// file with a hole keeps its later entries).
QStringList LoadRecentFileList(QSettings& settings, int maxEntries = kRecentFileCount);
QStringList LoadRecentFileList(int maxEntries = kRecentFileCount);

// Replaces the section with the first maxEntries non-empty paths of files.
void SaveRecentFileList(QSettings& settings, const QStringList& files, int maxEntries = kRecentFileCount);
void SaveRecentFileList(const QStringList& files, int maxEntries = kRecentFileCount);
