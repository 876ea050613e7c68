#pragma once
// Where the help page "TKHelp.htm" is: beside the program, as in the build
// tree, or else in the program's installed data folder (share/tavrisk, found
// from the program's own folder, so an installation can move as a whole).

#include <QString>

// The first of programDir/TKHelp.htm and programDir/<data folder>/TKHelp.htm
// that exists; the first when neither does, so a report names a real place.
QString FindHelpPage(const QString& programDir);
