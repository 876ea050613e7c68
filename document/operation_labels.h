#pragma once
// What the progress dialog of each carrier operation says, naming the picture
// (and the file hidden or extracted) by its file name.

#include <QString>

QString OpeningLabel(const QString& imagePath);          // "Opening photo.jpg…"
QString CheckingPasswordLabel(const QString& imagePath); // "Checking the password for photo.jpg…"
QString ReadingTextLabel(const QString& imagePath);      // "Reading the hidden text in photo.jpg…"
QString HidingTextLabel(const QString& imagePath);       // "Hiding data in photo.jpg…"
// "Hiding report.pdf in photo.jpg…"
QString HidingFileLabel(const QString& filePath, const QString& imagePath);
QString ReplacingLabel(const QString& imagePath);        // "Replacing the hidden data in photo.jpg…"
QString RemovingLabel(const QString& imagePath);         // "Removing the hidden data from photo.jpg…"
// "Extracting report.pdf from photo.jpg…"
QString ExtractingLabel(const QString& targetPath, const QString& imagePath);
