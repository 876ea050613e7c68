// Finding the help page: beside the program (the build tree) first, then in
// the installed data folder seen from the program's folder (bin/ to
// share/tavrisk), and the beside path when neither holds the page.

#include "app/help_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestHelpPage : public QObject {
    Q_OBJECT
private slots:
    void findsThePage_data();
    void findsThePage();
};

namespace {
const QString kBeside = QStringLiteral("bin/TKHelp.htm");
const QString kInstalled = QDir::cleanPath(QStringLiteral("bin/" TAVRISK_DATADIR_FROM_BINDIR "/TKHelp.htm"));

void Touch(const QString& path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

void TestHelpPage::findsThePage_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("build tree: beside the program") << QStringList{kBeside} << kBeside;
    QTest::newRow("installed: the data folder") << QStringList{kInstalled} << kInstalled;
    QTest::newRow("both: beside wins") << QStringList{kBeside, kInstalled} << kBeside;
    QTest::newRow("neither: the beside path") << QStringList{} << kBeside;
    // A folder of that name is no page.
    QTest::newRow("a folder named like the page") << QStringList{kInstalled + QStringLiteral("/x")} << kBeside;
}

void TestHelpPage::findsThePage()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    for (const QString& path : present)
        Touch(root.filePath(path));
    QCOMPARE(FindHelpPage(root.filePath(QStringLiteral("bin"))), root.filePath(expected));
}

QTEST_GUILESS_MAIN(TestHelpPage)
#include "test_help_page.moc"
