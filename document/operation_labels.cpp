/*
 * Builds the progress dialog's labels. Each public function cuts its paths down to bare file
 * names, fills them into a fixed English pattern and ends the result with one ellipsis character.
 */
#include "document/operation_labels.h"

#include <QFileInfo>

namespace {

// Only the last part of the path shows, so no folder ever appears in a label; an empty path gives
// an empty name.
QString NameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The ellipsis says the work is under way.
QString Label(const char* pattern, const QString& name)
{
    return QString::fromUtf8(pattern).arg(name) + QChar(0x2026);
}

// Both names in one pass, so that a "%1" inside the first is kept as it is.
QString Label(const char* pattern, const QString& first, const QString& second)
{
    // Chained arg calls would let the second name fill a placeholder inside the first: a file
    // named a%2.txt would come out as the picture's name wrapped in a and .txt.
    return QString::fromUtf8(pattern).arg(first, second) + QChar(0x2026);
}

} // namespace

QString OpeningLabel(const QString& imagePath)
{
    return Label("Opening %1", NameOf(imagePath));
}

QString CheckingPasswordLabel(const QString& imagePath)
{
    return Label("Checking the password for %1", NameOf(imagePath));
}

QString ReadingTextLabel(const QString& imagePath)
{
    return Label("Reading the hidden text in %1", NameOf(imagePath));
}

QString HidingTextLabel(const QString& imagePath)
{
    return Label("Hiding data in %1", NameOf(imagePath));
}

QString HidingFileLabel(const QString& filePath, const QString& imagePath)
{
    return Label("Hiding %1 in %2", NameOf(filePath), NameOf(imagePath));
}

QString ReplacingLabel(const QString& imagePath)
{
    return Label("Replacing the hidden data in %1", NameOf(imagePath));
}

QString RemovingLabel(const QString& imagePath)
{
    return Label("Removing the hidden data from %1", NameOf(imagePath));
}

QString ExtractingLabel(const QString& targetPath, const QString& imagePath)
{
    return Label("Extracting %1 from %2", NameOf(targetPath), NameOf(imagePath));
}
