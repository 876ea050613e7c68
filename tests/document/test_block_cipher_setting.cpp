// The block kind last chosen in the data-entry dialog, in the settings file
// as earlier versions wrote the choice of "Use strong encryption": value
// "StrongEncryption" in section "Settings", true for the strong kind.

#include "document/block_cipher_setting.h"
#include "framework/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using tavrisk::core::BlockCipher;
// Registers the enum so it can be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(BlockCipher)

class TestBlockCipherSetting : public QObject {
    Q_OBJECT

    // A fresh settings folder for each test, so no store is cached between them.
    std::unique_ptr<QTemporaryDir> m_config;

    // Builds the user-scope settings file path under the folder set in init: the organization
    // folder, then the application name with a .conf suffix.
    QString settingsFile() const
    {
        return m_config->filePath(SettingsOrganization() + QLatin1Char('/') + SettingsApplication() +
                                  QStringLiteral(".conf"));
    }

private slots:
    void init()
    {
        // Replacing the pointer deletes the previous temporary folder, so every test starts with
        // no settings file.
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        // Sends user-scope settings in the native format to the fresh folder, so the real settings
        // are never read or written.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config->path());
    }

    void earlierSettingsFilesRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<BlockCipher>("cipher");
        QTest::newRow("ticked") << QByteArray("[Settings]\nStrongEncryption=true\n") << BlockCipher::Strong;
        QTest::newRow("unticked") << QByteArray("[Settings]\nStrongEncryption=false\n") << BlockCipher::Legacy;
        // A file that never stored the choice, with only another section, reads as Legacy.
        QTest::newRow("never chosen") << QByteArray("[Recent%20File%20List]\nFile1=/pics/a.jpg\n")
                                      << BlockCipher::Legacy;
    }
    void earlierSettingsFilesRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(BlockCipher, cipher);
        // The organization folder does not exist yet in a fresh temporary folder, so it is created
        // before writing.
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
        QFile stored(settingsFile());
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write(file);
        // Closing flushes the bytes to disk before LoadBlockCipher reads the file.
        stored.close();
        QCOMPARE(LoadBlockCipher(), cipher);
    }

    void choiceIsStoredAsBefore_data()
    {
        QTest::addColumn<BlockCipher>("cipher");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("strong") << BlockCipher::Strong << QByteArray("StrongEncryption=true");
        QTest::newRow("legacy") << BlockCipher::Legacy << QByteArray("StrongEncryption=false");
    }
    void choiceIsStoredAsBefore()
    {
        QFETCH(BlockCipher, cipher);
        QFETCH(QByteArray, line);
        SaveBlockCipher(cipher);
        QFile stored(settingsFile());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = stored.readAll().split('\n');
        // The first line must be the Settings section header, matching the layout of the files
        // written before.
        QCOMPARE(lines.value(0), QByteArray("[Settings]"));
        // On failure, the message names the file that was checked.
        QVERIFY2(lines.contains(line), stored.fileName().toLocal8Bit());
        // Loading straight after saving must return the same choice.
        QCOMPARE(LoadBlockCipher(), cipher);
    }
};

QTEST_MAIN(TestBlockCipherSetting)
#include "test_block_cipher_setting.moc"
