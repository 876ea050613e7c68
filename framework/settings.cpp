/*
 * Names the per-user settings store and reads and writes the recent-file list in it. Each overload
 * without a QSettings opens a fresh store through OpenAppSettings and forwards to the overload
 * that takes one, so tests can pass their own store.
 */
#include "framework/settings.h"

#include <QSettings>

QString SettingsOrganization()
{
    return QStringLiteral("Local AppWizard-Generated Applications");
}

QString SettingsApplication()
{
    return QStringLiteral("Tavrisk");
}

QString RecentFileSection()
{
    return QStringLiteral("Recent File List");
}

QString RecentFileKey(int number)
{
    return QStringLiteral("File%1").arg(number);
}

std::unique_ptr<QSettings> OpenAppSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       SettingsOrganization(), SettingsApplication());
}

QStringList LoadRecentFileList(QSettings& settings, int maxEntries)
{
    QStringList files;
    settings.beginGroup(RecentFileSection());
    // Numbering starts at 1: maxEntries 4 reads File1 to File4, and a store holding only File1 and
    // File3 yields two entries, in that order.
    for (int number = 1; number <= maxEntries; ++number) {
        const QString path = settings.value(RecentFileKey(number)).toString();
        if (!path.isEmpty())
            files.append(path);
    }
    settings.endGroup();
    return files;
}

QStringList LoadRecentFileList(int maxEntries)
{
    return LoadRecentFileList(*OpenAppSettings(), maxEntries);
}

void SaveRecentFileList(QSettings& settings, const QStringList& files, int maxEntries)
{
    settings.beginGroup(RecentFileSection());
    // Old values beyond the new list must not come back at the next start.
    settings.remove(QString());
    int number = 0;
    for (const QString& path : files) {
        if (number == maxEntries)
            break;
        if (path.isEmpty())
            continue;
        // Only written paths are counted, so empty entries leave no gaps: {"a", "", "b"} is saved
        // as File1=a, File2=b.
        settings.setValue(RecentFileKey(++number), path);
    }
    settings.endGroup();
    settings.sync();
}

void SaveRecentFileList(const QStringList& files, int maxEntries)
{
    SaveRecentFileList(*OpenAppSettings(), files, maxEntries);
}
