#pragma once
// The words the image document uses for the outcomes of carrier operations.
// The fixed texts are the system's own; the others name the file and the
// operating system's reason in the manner of "Error-can't open file ".

#include <QString>

namespace tavrisk::core {
struct Error;
}

QString LowMemoryText();             // string 130
QString InvalidPasswordText();       // no data and a wrong password alike
QString HideSuccessText();
// "Error-can't open file " + path, then the system's reason for osError (an
// errno value) on a line of its own when there is one.
QString CantOpenFileText(const QString& path, int osError);
QString OverwriteQuestionText(const QString& path);
QString ExtractSuccessText(const QString& path);
QString RemoveSuccessText(const QString& imagePath);

// Mail texts of the framework's Send Mail, and what is missing when the
// mail system cannot be used: xdg-email itself, or a mail program for it.
QString MailUnavailableText();
QString MailFailedText();
QString MailProgramMissingText();
QString NoMailClientText();

// The path an error concerns, as the user reads it; fallback when it names none.
QString ErrorPath(const tavrisk::core::Error& error, const QString& fallback);

// A message for any failure of a carrier operation: the file concerned, what
// could not be done and why, and whether the carrier was left untouched.
// fallbackPath stands in when the error names no path.
QString CoreErrorText(const tavrisk::core::Error& error, const QString& fallbackPath);
