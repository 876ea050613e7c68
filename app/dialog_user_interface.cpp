#include "app/dialog_user_interface.h"

#include "dialogs/dlg_get_password.h"
#include "dialogs/dlg_hide_data.h"
#include "document/block_cipher_setting.h"
#include "document/view_picture_cache.h"

HideDataAnswer DialogUserInterface::RunHideDataDialog(const HideDataRequest& request)
{
    CDlgHideData dlg;
    dlg.m_strImagePath = request.imagePath;
    dlg.m_pPicture = request.picture;
    // A picture still being decoded shows in the preview once it is ready.
    if (const CViewPictureCache* source = request.pictureSource)
        QObject::connect(source, &CViewPictureCache::pictureDecoded, &dlg, [&dlg, source] {
            if (source->Current())
                dlg.SetPicture(source->Current());
        });
    dlg.m_strText = request.text;
    dlg.m_bHasHiddenData = request.hasHiddenData ? 1 : 0;
    // Data of any kind but the legacy one keeps its kind unless the user
    // changes it; otherwise the dialog starts with the kind last chosen.
    dlg.m_cipher = request.cipher != tavrisk::core::BlockCipher::Legacy ? request.cipher : LoadBlockCipher();

    HideDataAnswer answer;
    answer.result = dlg.DoModal();
    if (answer.result != IDOK)
        return answer;
    answer.text = dlg.m_strText;
    answer.filePath = dlg.m_strFilePath;
    answer.password = dlg.m_strPassword;
    answer.hideFile = dlg.m_bHideFile != 0;
    answer.cipher = dlg.m_cipher;
    SaveBlockCipher(answer.cipher);
    return answer;
}

PasswordAnswer DialogUserInterface::RunPasswordDialog()
{
    CDlgGetPassword dlg;
    PasswordAnswer answer;
    answer.result = dlg.DoModal();
    if (answer.result == IDOK)
        answer.password = dlg.m_strPassword;
    return answer;
}
