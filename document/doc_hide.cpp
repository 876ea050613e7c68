// Hide Data In Image (command 131): the data-entry dialog, then one new block
// appended to the image file.

#include "document/tavrisk_doc.h"

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "document/native_strings.h"
#include "document/operation_labels.h"
#include "framework/wait_cursor.h"

namespace core = tavrisk::core;

void CTavriskDoc::OnHideData()
{
    if (!BeginCommand())
        return;
    const auto end = qScopeGuard([this] { EndCommand(); });
    HideDataRequest request;
    request.imagePath = m_strImagePath;
    request.text = QStringLiteral("Enter text to hide.");
    request.hasHiddenData = false;
    request.picture = GetPicture();
    request.pictureSource = &m_pictureCache;
    const HideDataAnswer answer = m_ui.RunHideDataDialog(request);
    if (answer.result != IDOK)
        return;

    // All four, whatever the mode: they stay as the dialog left them.
    m_strText = answer.text;
    m_strFilePath = answer.filePath;
    m_strPassword = answer.password;
    m_bHideFile = answer.hideFile;
    m_cipher = answer.cipher;

    // An empty choice hides nothing and says nothing.
    const QString& chosen = m_bHideFile ? m_strFilePath : m_strText;
    if (chosen.isEmpty())
        return;
    if (BuildAndAppendBlock(m_bHideFile ? 2 : 1))
        m_ui.ShowMessage(HideSuccessText(), MB_OK | MB_ICONINFORMATION);
}

bool CTavriskDoc::BuildAndAppendBlock(int mode)
{
    const bool fileMode = mode != 1;
    core::Error error;
    {
        const CWaitCursor wait;
        const std::string carrier = NativePath(m_strImagePath);
        const std::string password = Utf8Bytes(m_strPassword);
        const core::BlockCipher cipher = m_cipher;
        const core::LockWait lockWait = CarrierLockWait();
        if (fileMode) {
            const std::string file = NativePath(m_strFilePath);
            error = RunCarrierOperation(
                {HidingFileLabel(m_strFilePath, m_strImagePath)},
                [&]([[maybe_unused]] core::OperationContext& context) {
                    return core::HideFile(carrier, password, file, cipher, lockWait);
                });
        } else {
            const std::string text = Utf8Bytes(m_strText);
            error = RunCarrierOperation(
                {HidingTextLabel(m_strImagePath)},
                [&]([[maybe_unused]] core::OperationContext& context) {
                    return core::HideText(carrier, password, text, cipher, lockWait);
                });
        }
    }
    if (error.ok())
        return true;
    ReportHideError(error, fileMode);
    return false;
}

void CTavriskDoc::ReportHideError(const core::Error& error, bool fileMode)
{
    if (error.status == core::Status::Cancelled)
        return;  // the user stopped it; nothing changed, nothing to say
    if (error.status == core::Status::OutOfMemory) {
        m_ui.ShowMessage(LowMemoryText(), MB_OK);
        return;
    }
    if (error.status == core::Status::Busy) {
        ReportCoreError(error);
        return;
    }
    if (error.status == core::Status::OpenFailed) {
        // The file to hide is opened first, so a path that is not the image's
        // names the file to hide.
        if (fileMode && error.path == NativePath(m_strFilePath)) {
            m_ui.ReportFileError(error.osError, m_strFilePath);
            return;
        }
        if (error.path == NativePath(m_strImagePath)) {
            m_ui.ShowMessage(CantOpenFileText(m_strImagePath, error.osError), MB_OK);
            return;
        }
    }
    m_ui.ShowMessage(CoreErrorText(error, fileMode ? m_strFilePath : m_strImagePath), MB_OK);
}
