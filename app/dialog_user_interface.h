#pragma once
// The program's user interface: the framework's widget services plus the
// document's two dialogs, shown for real.

#include "document/document_user_interface.h"
#include "framework/user_interface.h"

class DialogUserInterface : public WidgetUserInterface, public IDocumentUserInterface {
public:
    // CDlgHideData: the request's members go in, the dialog's come back after IDOK.
    HideDataAnswer RunHideDataDialog(const HideDataRequest& request) override;
    // CDlgGetPassword: the typed password comes back after IDOK.
    PasswordAnswer RunPasswordDialog() override;
};
