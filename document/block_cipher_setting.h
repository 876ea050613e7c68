#pragma once
// The document's one setting, kept in the program's settings store: the last
// choice of the data-entry dialog's "Use strong encryption" (section
// "Settings", value "StrongEncryption").

#include <QString>

class QSettings;

QString StrongEncryptionSection();  // "Settings"
QString StrongEncryptionKey();      // "StrongEncryption"

// The last choice of the data-entry dialog's "Use strong encryption"; false when never made.
bool LoadStrongEncryption(QSettings& settings);
bool LoadStrongEncryption();
void SaveStrongEncryption(QSettings& settings, bool strong);
void SaveStrongEncryption(bool strong);
