#pragma once
// The document's one setting, kept in the program's settings store: the block
// kind last chosen in the data-entry dialog. It is stored as the choice of
// "Use strong encryption" always was, the boolean value "StrongEncryption" in
// section "Settings" (true: the strong kind), so settings written by earlier
// versions keep working; the conversion happens here and nowhere else.

#include "core/strong_block.h"

#include <QString>

class QSettings;

QString StrongEncryptionSection();  // "Settings"
QString StrongEncryptionKey();      // "StrongEncryption"

// The kind last chosen; Legacy when none was ever chosen.
tavrisk::core::BlockCipher LoadBlockCipher(QSettings& settings);
tavrisk::core::BlockCipher LoadBlockCipher();
void SaveBlockCipher(QSettings& settings, tavrisk::core::BlockCipher cipher);
void SaveBlockCipher(tavrisk::core::BlockCipher cipher);
