// Remove Hidden Data (command 135): after the password check the last block
// is cut off; earlier blocks and the image stay.

#include "document/tavrisk_doc.h"

#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/document_user_interface.h"
#include "document/native_strings.h"
#include "document/operation_labels.h"
#include "framework/wait_cursor.h"

namespace core = tavrisk::core;

void CTavriskDoc::OnRemoveData()
{
    if (!BeginCommand())
        return;
    const auto end = qScopeGuard([this] { EndCommand(); });
    core::UnlockedBlock block;
    if (!UnlockLastBlock(block))
        return;
    core::Error error;
    {
        const CWaitCursor wait;
        const std::string carrier = NativePath(m_strImagePath);
        const core::LockWait lockWait = CarrierLockWait();
        // Cutting the file short is quick unless another program keeps it
        // locked; the core cannot stop it, so Cancel stays greyed.
        error = RunCarrierOperation({RemovingLabel(m_strImagePath), false}, [&](core::OperationContext&) {
            return core::CutLastBlock(carrier, block, lockWait);
        });
    }
    if (!error.ok()) {
        ReportCoreError(error);
        return;
    }
    m_ui.ShowMessage(RemoveSuccessText(m_strImagePath), MB_OK);
}
