/*
 * Builds the user-facing texts for the image document: fixed sentences, and error lines that
 * Compose assembles from a verb, the file path and a reason. CoreErrorText picks the verb and the
 * reason for each core Status. It takes the path from the error or from the caller's fallback. The
 * reason comes either from the errno value or from a fixed sentence.
 */
#include "document/core_messages.h"

#include "core/result.h"
#include "framework/file_error.h"

#include <QFile>

#include <cstring>

using tavrisk::core::Error;
using tavrisk::core::Status;

QString LowMemoryText()
{
    return QStringLiteral("You are running low on memory! Please close some applications and try again.");
}

QString InvalidPasswordText()
{
    return QStringLiteral("Invalid password or no hidden data found. Please try again.");
}

QString HideSuccessText()
{
    return QStringLiteral("Data has been successfully encrypted and hidden inside the image.");
}

QString OverwriteQuestionText(const QString& path)
{
    return QStringLiteral("File '") + path + QStringLiteral("' exists. Do you want to overwrite?");
}

QString ExtractSuccessText(const QString& path)
{
    return QStringLiteral("File successfully extracted to: ") + path;
}

QString RemoveSuccessText(const QString& imagePath)
{
    return QStringLiteral("Done!!\nAll hidden text or file has been removed \nfrom ") + imagePath;
}

QString MailUnavailableText()
{
    return QStringLiteral("Unable to load mail system support.");
}

QString MailFailedText()
{
    return QStringLiteral("Send Mail failed to send message.");
}

QString MailProgramMissingText()
{
    return QStringLiteral("xdg-email (package xdg-utils) is not installed.");
}

QString NoMailClientText()
{
    return QStringLiteral("No mail program is set up on this desktop.");
}

QString ErrorPath(const Error& error, const QString& fallback)
{
    // error.path holds the file name as native bytes; QFile::decodeName turns them back into text
    // the user can read.
    return error.path.empty() ? fallback : QFile::decodeName(QByteArray::fromStdString(error.path));
}

namespace {

QString Reason(int osError)
{
    // An errno of 0 gives an empty reason, which Compose then leaves out, so no blank line follows
    // the path.
    return osError != 0 ? QString::fromLocal8Bit(std::strerror(osError)) : QString();
}

// "Error-can't <verb> file <path>", then the reason and a closing remark on
// lines of their own when there are any.
QString Compose(const char* verb, const QString& path, const QString& reason, const char* remark = nullptr)
{
    // Example: verb "read", path /tmp/a.jpg, reason "Permission denied" and kUnchanged give three
    // lines: "Error-can't read file /tmp/a.jpg", "Permission denied", "Nothing has been changed."
    QString text = QStringLiteral("Error-can't %1 file ").arg(QLatin1String(verb)) + path;
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    if (remark)
        text += QLatin1Char('\n') + QLatin1String(remark);
    return text;
}

constexpr const char* kUnchanged = "Nothing has been changed.";

} // namespace

QString CantOpenFileText(const QString& path, int osError)
{
    // Carries no closing remark, unlike the carrier errors below.
    return Compose("open", path, Reason(osError));
}

QString CoreErrorText(const Error& error, const QString& fallbackPath)
{
    // Path and reason are worked out once, even for statuses that use neither.
    const QString path = ErrorPath(error, fallbackPath);
    const QString reason = Reason(error.osError);
    switch (error.status) {
    // Success has no message: an empty string.
    case Status::Ok:
        return {};
    // Both statuses share one text, so the message does not tell which of the two happened.
    case Status::NoHiddenData:
    case Status::WrongPassword:
        return InvalidPasswordText();
    case Status::OutOfMemory:
        return LowMemoryText();
    case Status::OpenFailed:
        return Compose("open", path, reason, kUnchanged);
    case Status::ReadFailed:
        return Compose("read", path, reason, kUnchanged);
    case Status::WriteFailed:
        return Compose("write", path, reason, kUnchanged);
    // These cases state their own reason, so error.osError is not shown for them.
    case Status::NotRegularFile:
        return Compose("open", path, QStringLiteral("It is not a regular file."), kUnchanged);
    case Status::SameFile:
        return Compose("write", path, QStringLiteral("It is the image file itself."), kUnchanged);
    case Status::TargetExists:
        return Compose("write", path, QStringLiteral("The file exists."), kUnchanged);
    case Status::PayloadTooLarge:
        return Compose("hide", path, QStringLiteral("It is too large to be hidden in an image."), kUnchanged);
    case Status::NameTooLong:
        return Compose("hide", path, QStringLiteral("Its name is longer than 255 bytes."), kUnchanged);
    case Status::SourceChanged:
        return Compose("hide", path, QStringLiteral("The file changed while it was being read."), kUnchanged);
    case Status::CarrierChanged:
        return Compose("change", path, QStringLiteral("Another program changed the image file. Please try again."),
                       kUnchanged);
    case Status::InvalidArgument:
        return Compose("hide data in", path, QStringLiteral("The text or password cannot be stored."), kUnchanged);
    case Status::DataDamaged:
        return Compose("read", path, QStringLiteral("The hidden data is damaged or was altered."), kUnchanged);
    case Status::NotAFolder:
        return Compose("open", path, QStringLiteral("It is not a folder."), kUnchanged);
    case Status::PseudoFileSystem:
        return Compose("open", path,
                       QStringLiteral("It belongs to the system (proc, sysfs or the like), not to a disk."), kUnchanged);
    case Status::Busy:
        // Busy takes the framework's lock-violation wording instead of going through Compose.
        return FileErrorText(FileErrorCause::LockViolation, path);
    case Status::Cancelled:
        return Compose("write", path, QStringLiteral("The operation was stopped."), kUnchanged);
    }
    // A status value the switch does not name falls back to the open wording with the system's
    // reason.
    return Compose("open", path, reason, kUnchanged);
}
