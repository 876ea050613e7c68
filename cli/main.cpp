/*
 * Hands the arguments to Run, whose return value becomes the exit status.
 */
#include "cli/run.h"

int main(int argc, char** argv)
{
    return tavrisk::cli::Run(argc, argv);
}
