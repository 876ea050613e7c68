// Retrieve Hidden Data (command 132) and the password check it shares with
// Remove Hidden Data: a text is shown for reading or replacing, a file is
// extracted into a folder the user picks.

#include "document/tavrisk_doc.h"

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "document/hidden_text.h"
#include "document/native_strings.h"
#include "framework/wait_cursor.h"

#include <QFileInfo>

namespace core = tavrisk::core;

namespace {

// Carriers written on Windows hold passwords in its code page: a password
// with characters beyond ASCII gets a second try in Windows-1252.
core::Result<core::UnlockedBlock> UnlockWithTypedPassword(const std::string& carrier, const QString& typed,
                                                          const core::LockWait& lockWait)
{
    const QByteArray utf8 = typed.toUtf8();
    auto block = core::UnlockLastBlock(carrier, utf8.toStdString(), lockWait);
    if (block.status() != core::Status::WrongPassword)
        return block;
    const auto ansi = EncodeWindows1252(typed);
    if (!ansi || *ansi == utf8)
        return block;
    return core::UnlockLastBlock(carrier, ansi->toStdString(), lockWait);
}

// The framework's file-error report fits these: the file could not be
// opened or read, or another program keeps it locked.
bool IsFirstOpenFailure(const core::Error& error)
{
    return error.status == core::Status::OpenFailed || error.status == core::Status::ReadFailed
           || error.status == core::Status::Busy;
}

// Something is already at path, be it only a dangling symbolic link.
bool TargetPresent(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool CTavriskDoc::UnlockLastBlock(core::UnlockedBlock& block)
{
    const std::string carrier = NativePath(m_strImagePath);
    const auto probe = [&] {
        const CWaitCursor wait;
        return core::ProbeCarrier(carrier, CarrierLockWait());
    }();
    if (!probe) {
        const core::Error error = probe.error();
        if (IsFirstOpenFailure(error))
            m_ui.ReportFileError(error.osError, ErrorPath(error, m_strImagePath));
        else if (error.status == core::Status::OutOfMemory)
            m_ui.ShowMessage(LowMemoryText(), MB_OK);
        else
            ReportCoreError(error);
        return false;
    }

    // Asked for even when there is nothing to find, so that an image without
    // data and a wrong password look alike.
    const PasswordAnswer answer = m_ui.RunPasswordDialog();
    if (answer.result != IDOK)
        return false;
    if (!probe->lastBlock) {
        m_ui.ShowMessage(InvalidPasswordText(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    auto unlocked = [&] {
        const CWaitCursor wait;
        return UnlockWithTypedPassword(carrier, answer.password, CarrierLockWait());
    }();
    if (!unlocked) {
        const core::Error error = unlocked.error();
        // The file went away or broke while the dialog was up.
        if (IsFirstOpenFailure(error))
            m_ui.ReportFileError(error.osError, ErrorPath(error, m_strImagePath));
        else if (error.status == core::Status::OutOfMemory)
            m_ui.ShowMessage(LowMemoryText(), MB_OK);
        else
            ReportCoreError(error);  // no data and a wrong password give the same words
        return false;
    }
    m_strPassword = answer.password;
    block = std::move(*unlocked);
    return true;
}

void CTavriskDoc::OnRetrieveData()
{
    core::UnlockedBlock block;
    if (!UnlockLastBlock(block))
        return;
    if (block.kind == core::BlockKind::File) {
        ExtractRetrievedFile(block);
        return;
    }

    const auto text = [&] {
        const CWaitCursor wait;
        return core::ReadHiddenText(NativePath(m_strImagePath), block, CarrierLockWait());
    }();
    if (!text) {
        ReportCoreError(text.error());
        return;
    }
    m_strText = DecodeHiddenText(*text);
    ReplaceRetrievedText(block);
}

void CTavriskDoc::ReplaceRetrievedText(const core::UnlockedBlock& block)
{
    HideDataRequest request;
    request.imagePath = m_strImagePath;
    request.text = m_strText;
    request.hasHiddenData = true;
    request.cipher = block.cipher;
    request.picture = GetPicture();
    const HideDataAnswer answer = m_ui.RunHideDataDialog(request);
    if (answer.result != IDOK)
        return;  // read and left as it was
    m_strText = answer.text;
    m_strFilePath = answer.filePath;
    m_strPassword = answer.password;
    m_bHideFile = answer.hideFile;
    m_cipher = answer.cipher;

    // An empty choice takes the old block away and hides nothing new; else
    // the new block takes the old one's place, which stays until the new one
    // is safely written.
    const bool fileMode = m_bHideFile;
    const QString& chosen = fileMode ? m_strFilePath : m_strText;
    core::Error error;
    {
        const CWaitCursor wait;
        const std::string carrier = NativePath(m_strImagePath);
        if (chosen.isEmpty()) {
            error = core::CutLastBlock(carrier, block, CarrierLockWait());
        } else {
            core::NewBlock replacement;
            replacement.kind = fileMode ? core::BlockKind::File : core::BlockKind::Text;
            replacement.password = Utf8Bytes(m_strPassword);
            replacement.cipher = m_cipher;
            if (fileMode)
                replacement.filePath = NativePath(m_strFilePath);
            else
                replacement.text = Utf8Bytes(m_strText);
            error = core::ReplaceLastBlock(carrier, block, replacement, CarrierLockWait());
        }
    }
    if (!error.ok()) {
        if (chosen.isEmpty())
            ReportCoreError(error);
        else
            ReportHideError(error, fileMode);
        return;
    }
    if (!chosen.isEmpty())
        m_ui.ShowMessage(HideSuccessText(), MB_OK | MB_ICONINFORMATION);
}

void CTavriskDoc::ExtractRetrievedFile(const core::UnlockedBlock& block)
{
    QString folder = BrowseForFolder();
    bool askFirst = false;  // the core found a file that was not there when we looked
    while (!folder.isEmpty()) {
        const QString target = QFile::decodeName(
            QByteArray::fromStdString(core::ExtractionPath(NativePath(folder), block)));
        bool overwrite = false;
        if (askFirst || TargetPresent(target)) {
            if (m_ui.ShowMessage(OverwriteQuestionText(target), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                askFirst = false;
                folder = BrowseForFolder();
                continue;
            }
            overwrite = true;
        }
        const auto written = [&] {
            const CWaitCursor wait;
            return core::ExtractHiddenFile(NativePath(m_strImagePath), block, NativePath(folder), overwrite,
                                           CarrierLockWait());
        }();
        if (written.status() == core::Status::TargetExists) {
            askFirst = true;
            continue;
        }
        if (!written) {
            ReportCoreError(written.error());
            return;
        }
        m_ui.ShowMessage(ExtractSuccessText(QFile::decodeName(QByteArray::fromStdString(*written))),
                         MB_OK | MB_ICONINFORMATION);
        return;
    }
}
