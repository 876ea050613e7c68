#pragma once
// The program's user interface: the framework's widget services plus the two
// dialogs of the hide, retrieve and remove commands.

#include "framework/user_interface.h"

class DialogUserInterface : public WidgetUserInterface {
public:
    // CDlgHideData: the request's members go in, the dialog's come back after IDOK.
    HideDataAnswer RunHideDataDialog(const HideDataRequest& request) override;
    // CDlgGetPassword: the typed password comes back after IDOK.
    PasswordAnswer RunPasswordDialog() override;
};
