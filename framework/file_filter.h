#pragma once
// File-dialog filters written the platform's way, "Desc|*.a;*.b|Desc2|*.c||",
// turned into Qt's "Desc (*.a *.b);;Desc2 (*.c)". Each description is kept
// as written; Qt reads the patterns from the last parenthesised group, so one
// is appended unless the description already ends with the same patterns in a
// form Qt understands. "*.*" becomes "*" (every file, dotted or not).

#include <QString>
#include <QStringList>

// The Qt name filters, one per description/pattern pair.
QStringList QtNameFilters(const QString& platformFilter);

// The same joined with ";;", for QFileDialog's static functions.
QString QtFileDialogFilter(const QString& platformFilter);

// Whether fileName (without its folder) matches a pattern of any entry of the
// filter, letter case aside ("PHOTO.JPG" is a "*.jpg").
bool FileMatchesFilter(const QString& platformFilter, const QString& fileName);
