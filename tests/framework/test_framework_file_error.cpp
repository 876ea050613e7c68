// The file-error report: every errno lands on one of the seven texts, with the
// path for %1, shown with the stop icon and an OK button.

#include "framework/file_error.h"
#include "framework/testing/scripted_message_box.h"

#include <QTest>

#include <cerrno>

class TestFrameworkFileError : public QObject {
    Q_OBJECT

private slots:
    // Each errno maps to one of seven sentences, and several numbers share each sentence. The path
    // /pics/a.jpg stands in every one.
    void errnoToText_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        const QString notFound = QStringLiteral("/pics/a.jpg was not found.");
        const QString denied = QStringLiteral("Access to /pics/a.jpg was denied.");
        const QString badPath = QStringLiteral("/pics/a.jpg contains an invalid path.");
        const QString tooMany =
            QStringLiteral("/pics/a.jpg could not be opened because there are too many open files.");
        const QString sharing = QStringLiteral("A sharing violation occurred while accessing /pics/a.jpg.");
        const QString locking = QStringLiteral("A locking violation occurred while accessing /pics/a.jpg.");
        const QString generic = QStringLiteral("An unknown error occurred while accessing /pics/a.jpg.");
        QTest::newRow("ENOENT") << ENOENT << notFound;
        QTest::newRow("EACCES") << EACCES << denied;
        QTest::newRow("EPERM") << EPERM << denied;
        QTest::newRow("EISDIR") << EISDIR << denied;
        QTest::newRow("EROFS") << EROFS << denied;
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << badPath;
        QTest::newRow("ENOTDIR") << ENOTDIR << badPath;
        QTest::newRow("EINVAL") << EINVAL << badPath;
        QTest::newRow("ELOOP") << ELOOP << badPath;
        QTest::newRow("EMFILE") << EMFILE << tooMany;
        QTest::newRow("ENFILE") << ENFILE << tooMany;
        QTest::newRow("EBUSY") << EBUSY << sharing;
        QTest::newRow("ETXTBSY") << ETXTBSY << sharing;
        QTest::newRow("EAGAIN") << EAGAIN << locking;
        QTest::newRow("EWOULDBLOCK") << EWOULDBLOCK << locking;
        QTest::newRow("EDEADLK") << EDEADLK << locking;
        QTest::newRow("ENOLCK") << ENOLCK << locking;
        QTest::newRow("EIO") << EIO << generic;
        QTest::newRow("ENOSPC") << ENOSPC << generic;
        // Zero and numbers outside the table both fall to the unknown-error text.
        QTest::newRow("no error number") << 0 << generic;
        QTest::newRow("unknown number") << 99999 << generic;
    }
    void errnoToText()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(FileErrorText(error, QStringLiteral("/pics/a.jpg")), text);
    }

    // The path is inserted once and its own %1 and %2 are left alone rather than filled in again.
    void pathIsTakenLiterally()
    {
        // A path with place markers or an empty path (a document without one)
        // goes in as it is.
        QCOMPARE(FileErrorText(ENOENT, QStringLiteral("/tmp/100%2 %1.gif")),
                 QStringLiteral("/tmp/100%2 %1.gif was not found."));
        // An empty path leaves the two spaces around where it would have been.
        QCOMPARE(FileErrorText(EACCES, QString()), QStringLiteral("Access to  was denied."));
    }

    void reportShowsStopIconAndOk()
    {
        // While the presenter exists, the message box that ReportFileError asks for is recorded in
        // it, so the test can read its text, caption, buttons and icon.
        ScriptedMessageBoxPresenter boxes;
        ReportFileError(ENOENT, QStringLiteral("/home/u/secret.txt"));
        QCOMPARE(boxes.boxes().size(), 1);
        const MessageBoxRequest& box = boxes.boxes().at(0).request;
        QCOMPARE(box.text, QStringLiteral("/home/u/secret.txt was not found."));
        // The caption is the application's name, not the path or the error.
        QCOMPARE(box.caption, QStringLiteral("Tavrisk"));
        QCOMPARE(box.buttons, MB_OK);
        QCOMPARE(box.icon, MB_ICONSTOP);
    }
};

QTEST_MAIN(TestFrameworkFileError)
#include "test_framework_file_error.moc"
