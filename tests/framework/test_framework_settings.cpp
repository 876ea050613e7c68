// The recent-file list in the user's settings, in a throw-away configuration folder.

#include "framework/settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestFrameworkSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    // Runs once before all tests. Pointing the user-scope native settings path at the temporary
    // folder keeps every test away from the real configuration, and it must happen before any
    // settings object is opened. The folder is a member, so it lasts for the whole run.
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    }

    // Runs before each test.
    void init()
    {
        // Each test starts from an empty store.
        OpenAppSettings()->clear();
    }

    void storeIsTheProgramsOwn()
    {
        const auto settings = OpenAppSettings();
        QCOMPARE(settings->organizationName(), QStringLiteral("Local AppWizard-Generated Applications"));
        QCOMPARE(settings->applicationName(), QStringLiteral("Tavrisk"));
        // The file name lying under the temporary folder confirms that the redirect took effect.
        QVERIFY(settings->fileName().startsWith(m_config.path()));
    }

    void emptyStoreGivesEmptyList()
    {
        QVERIFY(LoadRecentFileList().isEmpty());
    }

    void roundTripUnderFileKeys()
    {
        const QStringList files{QStringLiteral("/pics/d.jpg"), QStringLiteral("/pics/c.gif"),
                                QStringLiteral("/pics/b.bmp")};
        // The list is stored as File1, File2 and so on under the "Recent File List" group, in the
        // order given.
        SaveRecentFileList(files);
        QCOMPARE(LoadRecentFileList(), files);
        // Section and keys as the framework writes them, most recent first.
        const auto settings = OpenAppSettings();
        QCOMPARE(settings->value(QStringLiteral("Recent File List/File1")).toString(), files[0]);
        QCOMPARE(settings->value(QStringLiteral("Recent File List/File3")).toString(), files[2]);
        QVERIFY(!settings->contains(QStringLiteral("Recent File List/File4")));
    }

    // Six names are saved, but only the first four are stored, so File5 never exists. Passing 2 to
    // LoadRecentFileList caps the read, giving /pics/1.jpg and /pics/2.jpg.
    void atMostFourAreKept()
    {
        QStringList files;
        for (int i = 1; i <= 6; ++i)
            files.append(QStringLiteral("/pics/%1.jpg").arg(i));
        SaveRecentFileList(files);
        QCOMPARE(LoadRecentFileList(), files.mid(0, 4));
        QVERIFY(!OpenAppSettings()->contains(QStringLiteral("Recent File List/File5")));
        QCOMPARE(LoadRecentFileList(2), files.mid(0, 2));
    }

    // The second save must delete File2 to File4 from the first save, not just overwrite File1.
    // The empty save then removes File1 as well.
    void shorterListLeavesNoOldEntries()
    {
        SaveRecentFileList({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/d")});
        SaveRecentFileList({QStringLiteral("/e")});
        QCOMPARE(LoadRecentFileList(), QStringList{QStringLiteral("/e")});
        SaveRecentFileList({});
        QVERIFY(LoadRecentFileList().isEmpty());
    }

    void emptyEntriesAndHolesAreSkipped()
    {
        // The empty string in the middle is dropped, so /a and /b come back.
        SaveRecentFileList({QStringLiteral("/a"), QString(), QStringLiteral("/b")});
        QCOMPARE(LoadRecentFileList(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
        // A hand-edited store with a hole keeps what follows it.
        {
            const auto settings = OpenAppSettings();
            settings->remove(QStringLiteral("Recent File List"));
            settings->setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/x"));
            settings->setValue(QStringLiteral("Recent File List/File3"), QStringLiteral("/z"));
        }
        // File2 is missing, yet File3 is still read. Loading does not stop at the first absent
        // key.
        QCOMPARE(LoadRecentFileList(), (QStringList{QStringLiteral("/x"), QStringLiteral("/z")}));
    }

    void pathsWithUnusualCharactersSurvive()
    {
        // Spaces, =, ;, commas, #, brackets and non-ASCII letters must all come back unchanged
        // from the settings file.
        const QStringList files{QStringLiteral("/pics/with space/ä=b;c,d.jpg"), QStringLiteral("/pics/#1 [x].gif")};
        SaveRecentFileList(files);
        QCOMPARE(LoadRecentFileList(), files);
    }

    void listSurvivesANewStoreObject()
    {
        {
            // These are the overloads taking an explicit QSettings. Leaving the scope destroys the
            // object, and QSettings writes its changes out on destruction, so the file exists and
            // a fresh object reads the list back.
            QSettings settings(SettingsOrganization(), SettingsApplication());
            SaveRecentFileList(settings, {QStringLiteral("/kept.jpg")});
        }
        QVERIFY(QFileInfo::exists(OpenAppSettings()->fileName()));
        QSettings again(SettingsOrganization(), SettingsApplication());
        QCOMPARE(LoadRecentFileList(again), QStringList{QStringLiteral("/kept.jpg")});
    }
};

QTEST_MAIN(TestFrameworkSettings)
#include "test_framework_settings.moc"
