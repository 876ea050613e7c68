// Remove Hidden Data (command 135): after the password check the last block
// is cut off; earlier blocks and the image stay.

#include "document/tavrisk_doc.h"

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "document/native_strings.h"
#include "framework/wait_cursor.h"

namespace core = tavrisk::core;

void CTavriskDoc::OnRemoveData()
{
    core::UnlockedBlock block;
    if (!UnlockLastBlock(block))
        return;
    core::Error error;
    {
        const CWaitCursor wait;
        error = core::CutLastBlock(NativePath(m_strImagePath), block, CarrierLockWait());
    }
    if (!error.ok()) {
        ReportCoreError(error);
        return;
    }
    m_ui.ShowMessage(RemoveSuccessText(m_strImagePath), MB_OK);
}
