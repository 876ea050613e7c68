#pragma once
// What the document asks of the user: the framework's services plus its own
// two dialogs, the data entry of hide and replace and the password of
// retrieve and remove. The program answers with the real dialogs
// (app/dialog_user_interface.h), flow tests with scripted answers
// (document/testing/scripted_document_user_interface.h).

#include "core/strong_block.h"
#include "framework/user_interface.h"

#include <QString>

#include <memory>

class CDibImage;
class CViewPictureCache;

// What the data-entry dialog starts with.
struct HideDataRequest {
    QString imagePath;           // the carrier
    QString text;                // the text shown first
    bool hasHiddenData = false;  // true shows the replace note
    // The kind of the block whose data is edited; Legacy for new data.
    tavrisk::core::BlockCipher cipher = tavrisk::core::BlockCipher::Legacy;
    // The carrier's decoded picture for the preview, the very one its view
    // shows (shared, never changed); null when the file does not decode or
    // is still being decoded.
    std::shared_ptr<const CDibImage> picture{};
    // Where a picture still being decoded comes from: once its
    // pictureDecoded() comes, its Current() is the picture to show. Outlives
    // the dialog; null when picture is all there will be.
    const CViewPictureCache* pictureSource = nullptr;
};

// What the data-entry dialog gives back; the fields count only after IDOK.
struct HideDataAnswer {
    int result = IDCANCEL;
    QString text;
    QString filePath;
    QString password;            // confirmed, of a length the chosen kind takes
    bool hideFile = false;       // true: filePath is hidden, else text
    // The block kind chosen ("Use strong encryption").
    tavrisk::core::BlockCipher cipher = tavrisk::core::BlockCipher::Legacy;
};

// What the password dialog gives back; password counts only after IDOK.
struct PasswordAnswer {
    int result = IDCANCEL;
    QString password;            // trimmed, not empty
};

class IDocumentUserInterface : public virtual IUserInterface {
public:
    // The data-entry dialog, modal.
    virtual HideDataAnswer RunHideDataDialog(const HideDataRequest& request) = 0;
    // The password dialog, modal.
    virtual PasswordAnswer RunPasswordDialog() = 0;
};
