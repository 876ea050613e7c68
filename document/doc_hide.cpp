// Hide Data In Image (command 131): the data-entry dialog, then one new block
// appended to the image file.

#include "document/tavrisk_doc.h"

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "document/native_strings.h"
#include "framework/wait_cursor.h"

namespace core = tavrisk::core;

void CTavriskDoc::OnHideData()
{
    HideDataRequest request;
    request.imagePath = m_strImagePath;
    request.text = QStringLiteral("Enter text to hide.");
    request.hasHiddenData = false;
    request.picture = GetPicture();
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
        error = fileMode ? core::HideFile(carrier, password, NativePath(m_strFilePath), m_cipher, CarrierLockWait())
                         : core::HideText(carrier, password, Utf8Bytes(m_strText), m_cipher, CarrierLockWait());
    }
    if (error.ok())
        return true;
    ReportHideError(error, fileMode);
    return false;
}

void CTavriskDoc::ReportHideError(const core::Error& error, bool fileMode)
{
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
