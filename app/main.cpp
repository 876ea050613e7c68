// tavrisk: the desktop program. Hides a text or a file inside a JPEG, GIF or
// BMP picture under a password, retrieves it and removes it again.

#include "app/tavrisk_app.h"
#include "document/dialog_user_interface.h"
#include "tavrisk/version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // --version answers before the GUI starts, so it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tavrisk %s\n", tavrisk::kVersion);
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(tavrisk::kVersion));
    DialogUserInterface ui;
    CTavriskApp theApp(ui);
    if (!theApp.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
