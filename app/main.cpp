// tavrisk: the desktop program. Hides a text or a file inside a JPEG, GIF or
// BMP picture under a password, retrieves it and removes it again.

#include "app/tavrisk_app.h"
#include "document/dialog_user_interface.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    DialogUserInterface ui;
    CTavriskApp theApp(ui);
    if (!theApp.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
