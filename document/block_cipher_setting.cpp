#include "document/block_cipher_setting.h"

#include "framework/settings.h"

#include <QSettings>

QString StrongEncryptionSection()
{
    return QStringLiteral("Settings");
}

QString StrongEncryptionKey()
{
    return QStringLiteral("StrongEncryption");
}

bool LoadStrongEncryption(QSettings& settings)
{
    return settings.value(StrongEncryptionSection() + QLatin1Char('/') + StrongEncryptionKey(), false).toBool();
}

bool LoadStrongEncryption()
{
    return LoadStrongEncryption(*OpenAppSettings());
}

void SaveStrongEncryption(QSettings& settings, bool strong)
{
    settings.setValue(StrongEncryptionSection() + QLatin1Char('/') + StrongEncryptionKey(), strong);
    settings.sync();
}

void SaveStrongEncryption(bool strong)
{
    SaveStrongEncryption(*OpenAppSettings(), strong);
}
