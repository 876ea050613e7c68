// Retrieve Hidden Data (command 132) and the password check it shares with
// Remove Hidden Data: a text is shown for reading or replacing, a file is
// extracted into a folder the user picks.

#include "document/tavrisk_doc.h"

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "document/hidden_text.h"
#include "document/native_strings.h"
#include "document/operation_labels.h"
#include "framework/wait_cursor.h"

#include <QFileInfo>

namespace core = tavrisk::core;

namespace {

// Carriers written on Windows hold passwords in its code page: a password
// with characters beyond ASCII gets a second try in Windows-1252.
// Both tries in one operation: the strong kind's key derivation makes each
// of them take a moment.
core::Result<core::UnlockedBlock> UnlockWithTypedPassword(const std::string& carrier, const QByteArray& utf8,
                                                          const std::optional<QByteArray>& ansi,
                                                          const core::LockWait& lockWait,
                                                          [[maybe_unused]] core::OperationContext& context)
{
    auto block = core::UnlockLastBlock(carrier, utf8.toStdString(), lockWait);
    if (block.status() != core::Status::WrongPassword)
        return block;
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
    const core::LockWait lockWait = CarrierLockWait();
    // Quick unless another program keeps the image locked; the core cannot
    // stop a probe, so Cancel stays greyed.
    const auto probe = [&] {
        const CWaitCursor wait;
        return RunCarrierOperation({OpeningLabel(m_strImagePath), false},
                                   [&](core::OperationContext&) { return core::ProbeCarrier(carrier, lockWait); });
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
        const QByteArray utf8 = answer.password.toUtf8();
        const std::optional<QByteArray> ansi = EncodeWindows1252(answer.password);
        return RunCarrierOperation({CheckingPasswordLabel(m_strImagePath)}, [&](core::OperationContext& context) {
            return UnlockWithTypedPassword(carrier, utf8, ansi, lockWait, context);
        });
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
    if (!BeginCommand())
        return;
    const auto end = qScopeGuard([this] { EndCommand(); });
    core::UnlockedBlock block;
    if (!UnlockLastBlock(block))
        return;
    if (block.kind == core::BlockKind::File) {
        ExtractRetrievedFile(block);
        return;
    }

    const auto text = [&] {
        const CWaitCursor wait;
        const std::string carrier = NativePath(m_strImagePath);
        const core::LockWait lockWait = CarrierLockWait();
        return RunCarrierOperation({ReadingTextLabel(m_strImagePath)},
                                   [&]([[maybe_unused]] core::OperationContext& context) {
                                       return core::ReadHiddenText(carrier, block, lockWait);
                                   });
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
    request.pictureSource = &m_pictureCache;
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
        const core::LockWait lockWait = CarrierLockWait();
        if (chosen.isEmpty()) {
            error = RunCarrierOperation({RemovingLabel(m_strImagePath), false}, [&](core::OperationContext&) {
                return core::CutLastBlock(carrier, block, lockWait);
            });
        } else {
            core::NewBlock replacement;
            replacement.kind = fileMode ? core::BlockKind::File : core::BlockKind::Text;
            replacement.password = Utf8Bytes(m_strPassword);
            replacement.cipher = m_cipher;
            if (fileMode)
                replacement.filePath = NativePath(m_strFilePath);
            else
                replacement.text = Utf8Bytes(m_strText);
            error = RunCarrierOperation({ReplacingLabel(m_strImagePath)},
                                        [&]([[maybe_unused]] core::OperationContext& context) {
                                            return core::ReplaceLastBlock(carrier, block, replacement, lockWait);
                                        });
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
            const std::string carrier = NativePath(m_strImagePath);
            const std::string nativeFolder = NativePath(folder);
            const core::LockWait lockWait = CarrierLockWait();
            return RunCarrierOperation({ExtractingLabel(target, m_strImagePath)}, [&](core::OperationContext& context) {
                return core::ExtractHiddenFile(carrier, block, nativeFolder, overwrite, lockWait, &context);
            });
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
