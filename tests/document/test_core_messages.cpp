// The words every carrier-operation failure reaches the user in: the file, what
// could not be done, why, and that nothing changed.

#include "core/result.h"
#include "document/core_messages.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using tavrisk::core::Error;
using tavrisk::core::Status;

// Registering Status as a metatype lets it be a QTest data column; without it, addColumn<Status>
// and QFETCH for status would not compile.
Q_DECLARE_METATYPE(Status)

class TestCoreMessages : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the status, the OS error number and the path that go into the Error, and the
    // exact text the user must see. CoreErrorText is always called with "/doc.bmp" as the fallback
    // path. That value only shows up in the row whose Error carries no path.
    void coreErrorText_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("osError");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // This suffix ends every row that promises the carrier is untouched. The no-data,
        // wrong-password, out-of-memory and locking rows expect texts without it.
        const QString nothing = QStringLiteral("\nNothing has been changed.");
        const QString pic = QStringLiteral("/pics/a.jpg");
        // The no-data row and the wrong-password row expect the same words, so the message never
        // tells a wrong password apart from a carrier with nothing hidden.
        QTest::newRow("no data") << Status::NoHiddenData << 0 << pic
                                 << "Invalid password or no hidden data found. Please try again.";
        QTest::newRow("wrong password") << Status::WrongPassword << 0 << pic
                                        << "Invalid password or no hidden data found. Please try again.";
        // The out-of-memory row gives an empty path, and its expected text names no file at all.
        QTest::newRow("out of memory") << Status::OutOfMemory << 0 << QString()
                                       << "You are running low on memory! Please close some applications and try again.";
        // The reason comes from strerror at run time, so the row matches the system's own wording
        // in any locale. It sits on its own line between the headline and the nothing-changed
        // suffix.
        QTest::newRow("write failed") << Status::WriteFailed << ENOSPC << pic
                                      << "Error-can't write file /pics/a.jpg\n" + QString::fromLocal8Bit(std::strerror(ENOSPC)) + nothing;
        // With an OS error of 0 there is no reason line: the headline is followed directly by the
        // suffix.
        QTest::newRow("read failed, no reason") << Status::ReadFailed << 0 << pic
                                                << "Error-can't read file /pics/a.jpg" + nothing;
        QTest::newRow("not regular") << Status::NotRegularFile << 0 << QStringLiteral("/dev/zero")
                                     << "Error-can't open file /dev/zero\nIt is not a regular file." + nothing;
        QTest::newRow("too large") << Status::PayloadTooLarge << 0 << QStringLiteral("/big.iso")
                                   << "Error-can't hide file /big.iso\nIt is too large to be hidden in an image." + nothing;
        QTest::newRow("name too long") << Status::NameTooLong << 0 << QStringLiteral("/x")
                                       << "Error-can't hide file /x\nIts name is longer than 255 bytes." + nothing;
        QTest::newRow("source changed") << Status::SourceChanged << 0 << QStringLiteral("/log.txt")
                                        << "Error-can't hide file /log.txt\nThe file changed while it was being read." + nothing;
        QTest::newRow("carrier changed")
            << Status::CarrierChanged << 0 << pic
            << "Error-can't change file /pics/a.jpg\nAnother program changed the image file. Please try again." + nothing;
        QTest::newRow("damaged") << Status::DataDamaged << 0 << pic
                                 << "Error-can't read file /pics/a.jpg\nThe hidden data is damaged or was altered." + nothing;
        QTest::newRow("not a folder") << Status::NotAFolder << 0 << QStringLiteral("/home/u/plain.txt")
                                      << "Error-can't open file /home/u/plain.txt\nIt is not a folder." + nothing;
        QTest::newRow("kernel file")
            << Status::PseudoFileSystem << 0 << QStringLiteral("/proc/self/status")
            << "Error-can't open file /proc/self/status\nIt belongs to the system (proc, sysfs or the like), not to a disk."
                   + nothing;
        // Busy with EWOULDBLOCK yields the locking-violation sentence alone, with no headline and
        // no nothing-changed suffix.
        QTest::newRow("locked") << Status::Busy << EWOULDBLOCK << pic
                                << QStringLiteral("A locking violation occurred while accessing /pics/a.jpg.");
        QTest::newRow("stopped") << Status::Cancelled << 0 << QStringLiteral("/out/a.bin")
                                 << "Error-can't write file /out/a.bin\nThe operation was stopped." + nothing;
        // No path in the error: the fallback names the file.
        QTest::newRow("fallback path") << Status::InvalidArgument << 0 << QString()
                                       << "Error-can't hide data in file /doc.bmp\nThe text or password cannot be stored." + nothing;
    }
    void coreErrorText()
    {
        QFETCH(Status, status);
        QFETCH(int, osError);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The Error is built from the status, the OS error and the path. An empty QString becomes
        // an empty std::string, which is the case that makes the fallback path appear.
        const Error error{status, osError, path.toStdString()};
        QCOMPARE(CoreErrorText(error, QStringLiteral("/doc.bmp")), expected);
    }
};

QTEST_GUILESS_MAIN(TestCoreMessages)
#include "test_core_messages.moc"
