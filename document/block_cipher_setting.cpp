/*
 * Translates the block kind to and from one boolean at "Settings/StrongEncryption"; the overloads
 * without a QSettings open the program's store through OpenAppSettings and pass it on.
 */
#include "document/block_cipher_setting.h"

#include "framework/settings.h"

#include <QSettings>

using tavrisk::core::BlockCipher;

namespace {

QString StoredName()
{
    return StrongEncryptionSection() + QLatin1Char('/') + StrongEncryptionKey();
}

} // namespace

QString StrongEncryptionSection()
{
    return QStringLiteral("Settings");
}

QString StrongEncryptionKey()
{
    return QStringLiteral("StrongEncryption");
}

BlockCipher LoadBlockCipher(QSettings& settings)
{
    // A missing key reads as false, hence Legacy.
    return settings.value(StoredName(), false).toBool() ? BlockCipher::Strong : BlockCipher::Legacy;
}

BlockCipher LoadBlockCipher()
{
    return LoadBlockCipher(*OpenAppSettings());
}

void SaveBlockCipher(QSettings& settings, BlockCipher cipher)
{
    settings.setValue(StoredName(), cipher == BlockCipher::Strong);
    // Synced at once so the choice is written before returning.
    settings.sync();
}

void SaveBlockCipher(BlockCipher cipher)
{
    SaveBlockCipher(*OpenAppSettings(), cipher);
}
