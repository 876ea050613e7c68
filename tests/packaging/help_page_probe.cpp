// Prints where the program's Help command finds its page when the program
// lies in the folder given: the lookup itself, run on an installed tree.

#include "app/help_page.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR\n", argv[0]);
        return 2;
    }
    std::printf("%s\n", qPrintable(FindHelpPage(QString::fromLocal8Bit(argv[1]))));
    return 0;
}
