// The document's commands while their work runs, through the program's real
// long-operation runner (worker thread, progress dialog after half a second)
// and scripted answers for the rest: a quick hide looks as it always did, an
// extraction cancelled from its progress dialog leaves nothing and says
// nothing, and while a command works on a picture the UI thread keeps
// handling events and no other command can start on that picture.

#include "app_test_support.h"

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "core/carrier.h"
#include "document/core_messages.h"
#include "document/tavrisk_doc.h"
#include "framework/command_ids.h"
#include "framework/long_operation.h"
#include "framework/progress_dialog.h"
#include "framework/testing/modal_helpers.h"
#include "framework/wait_cursor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>

using tavrisk::core::OperationContext;
namespace core = tavrisk::core;

namespace {

// Long enough for any check here; a gated work gives up after it so that a
// broken runner fails the test instead of hanging it.
constexpr int kPatienceMs = 10000;

// The program's runner behind scripted dialogs. Each run is recorded; wrap,
// when set, may wrap the work of the run with a given label.
class RunnerUserInterface : public ScriptedDocumentUserInterface {
public:
    std::function<LongOperationWork(const QString& label, const LongOperationWork& work)> wrap;
    QStringList labels;
    QList<int> cursorDepths;  // override cursors up as each run started

    void RunLongOperation(const LongOperationRequest& request, const LongOperationWork& work) override
    {
        labels.append(request.label);
        cursorDepths.append(OverrideCursorDepth());
        RunWithProgressDialog(request, wrap ? wrap(request.label, work) : work);
    }
};

// work, run with a context of its own that passes progress on to the
// runner's and, once at bytes done, says so (reached) and pauses until
// resumed; a cancel asked of the runner's context meanwhile reaches the work
// at its next check, as the runner's own context would pass it.
LongOperationWork PausingAt(std::uint64_t bytes, QSemaphore& reached, QSemaphore& resume,
                            const LongOperationWork& work)
{
    return [bytes, &reached, &resume, work](OperationContext& outer) {
        bool paused = false;
        OperationContext* inner = nullptr;
        OperationContext relay(
            [&](std::uint64_t done, std::uint64_t total) {
                outer.Report(done, total);
                if (!paused && done >= bytes) {
                    paused = true;
                    reached.release();
                    resume.tryAcquire(1, kPatienceMs);
                }
                if (outer.CancelRequested())
                    inner->RequestCancel();
            },
            [&] { outer.Commit(); });
        inner = &relay;
        work(relay);
    };
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Every name in folder, hidden ones included.
QStringList FolderContents(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What the user was asked and shown so far (the mail program's look-ups,
// which refreshing the menus makes, left out).
qsizetype AskedAndShown(const ScriptedUserInterface& ui)
{
    return ui.calls().size() - ui.calls(UiCallKind::FindExecutable).size();
}

} // namespace

class TestLongCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void quickHideShowsNoProgress();
    void extractionCancelledFromItsProgressDialog();
    void busyPictureTakesNoSecondCommand();

private:
    QTemporaryDir m_files;
    QString m_picture;
};

void TestLongCommands::init()
{
    QVERIFY(m_files.isValid());
    m_picture = m_files.filePath(QStringLiteral("picture%1.bmp").arg(QTest::currentTestFunction()));
    QVERIFY(WritePicture(m_picture, 16, 12, Qt::darkCyan));
}

// Under the wait cursor, no dialog, then the message, as before.
void TestLongCommands::quickHideShowsNoProgress()
{
    const QByteArray before = ReadAll(m_picture);
    RunnerUserInterface ui;
    CTavriskDoc doc(ui);
    QVERIFY(doc.OnOpenDocument(m_picture));
    const ShownWindowCounter<CProgressDialog> watcher;
    ui.answerHideDataText(QStringLiteral("a short secret"), QStringLiteral("pass1234"));
    doc.OnHideData();
    TK_VERIFY_SCRIPT_DONE(ui);
    QCOMPARE(watcher.shown(), 0);
    QCOMPARE(ui.labels, QStringList{QStringLiteral("Hiding data in %1…").arg(QFileInfo(m_picture).fileName())});
    QCOMPARE(ui.cursorDepths, QList<int>{1});
    QCOMPARE(ui.messages(), QStringList{HideSuccessText()});
    QCOMPARE(ui.calls().last().overrideCursorDepth, 0);
    QVERIFY(NoOverrideCursor());
    const QByteArray after = ReadAll(m_picture);
    QVERIFY(after.size() > before.size());
    QVERIFY(after.startsWith(before));
}

// Half way through a large file the user clicks Cancel: no file, no box, the
// picture as it was.
void TestLongCommands::extractionCancelledFromItsProgressDialog()
{
    const QString payload = m_files.filePath(QStringLiteral("payload.bin"));
    {
        QFile file(payload);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray mebibyte(1 << 20, 'p');
        for (int i = 0; i < 16; ++i)
            QCOMPARE(file.write(mebibyte), mebibyte.size());
    }
    QVERIFY(core::HideFile(Native(m_picture), "pass1234", Native(payload)).ok());
    const QByteArray carrier = ReadAll(m_picture);
    const QString out = m_files.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));

    RunnerUserInterface ui;
    CTavriskDoc doc(ui);
    QVERIFY(doc.OnOpenDocument(m_picture));
    ui.answerPassword(QStringLiteral("pass1234"));
    ui.answerFolder(out);
    QSemaphore reached;
    QSemaphore resume;
    const QString pictureName = QFileInfo(m_picture).fileName();
    const QString extracting = QStringLiteral("Extracting payload.bin from %1…").arg(pictureName);
    // The probe and the password check come first and end at once; the
    // extraction pauses a quarter of the way.
    ui.wrap = [&](const QString& runLabel, const LongOperationWork& work) {
        return runLabel == extracting ? PausingAt(std::uint64_t{4} << 20, reached, resume, work) : work;
    };
    QString label;
    int percent = -1;
    ActOnNextModalAs<CProgressDialog>([&](CProgressDialog* dialog) {
        QVERIFY(dialog);
        QVERIFY(reached.tryAcquire(1, kPatienceMs));
        label = dialog->label()->text();
        QTRY_VERIFY(dialog->progressBar()->value() > 0);
        percent = dialog->progressBar()->value();
        ClickAtCentre(dialog->cancelButton());
        resume.release();
    });
    doc.OnRetrieveData();

    TK_VERIFY_SCRIPT_DONE(ui);
    QCOMPARE(ui.labels, (QStringList{QStringLiteral("Opening %1…").arg(pictureName),
                                     QStringLiteral("Checking the password for %1…").arg(pictureName), extracting}));
    QCOMPARE(label, extracting);
    QVERIFY2(percent > 0 && percent < 100, qPrintable(QString::number(percent)));
    QVERIFY(ui.messages().isEmpty());
    QCOMPARE(FolderContents(out), QStringList());
    QCOMPARE(ReadAll(m_picture), carrier);
    QVERIFY(NoOverrideCursor());
    QVERIFY(!doc.IsBusy());
}

// While a hide works, a timer on the UI thread keeps ticking; the picture's
// commands (Send Image too: the file is being written) are greyed in the
// menu, choosing one does nothing, and a request straight to the document
// returns at once without asking anything.
void TestLongCommands::busyPictureTakesNoSecondCommand()
{
    RunnerUserInterface ui;
    ui.setExecutable(QStringLiteral("xdg-email"), QStringLiteral("/usr/bin/xdg-email"));
    StartedApp started(ui);
    CMainFrame& frame = started.frame();
    ui.answerOpenFile(m_picture);
    QVERIFY(ChooseMenuItem(frame, ID_FILE_OPEN));
    CTavriskDoc* doc = frame.MDIGetActive()->GetActiveDocument();
    QVERIFY(doc);
    QVERIFY(CurrentMenuItem(frame, ID_HIDE_DATA)->isEnabled());

    QSemaphore working;
    QSemaphore proceed;
    ui.wrap = [&](const QString& label, const LongOperationWork& work) -> LongOperationWork {
        if (!label.startsWith(QStringLiteral("Hiding")))
            return work;
        return [&working, &proceed, work](OperationContext& context) {
            working.release();
            proceed.tryAcquire(1, kPatienceMs);
            work(context);
        };
    };
    int ticks = 0;
    bool checked = false;
    QList<bool> enabledWhileBusy;
    bool secondRan = true;
    qsizetype callsBefore = -1;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        if (checked || ticks < 3 || !working.tryAcquire())
            return;
        checked = true;
        for (int id : {ID_HIDE_DATA, ID_RETRIEVE_DATA, ID_REMOVE_DATA, ID_FILE_SEND_MAIL})
            enabledWhileBusy.append(CurrentMenuItem(frame, id)->isEnabled());
        callsBefore = AskedAndShown(ui);
        secondRan = ChooseMenuItem(frame, ID_RETRIEVE_DATA);
        // Refused quietly: neither a password dialog nor a mail program is scripted.
        doc->OnRemoveData();
        doc->OnHideData();
        doc->OnFileSendMail();
        secondRan = secondRan || AskedAndShown(ui) != callsBefore;
        proceed.release();
    });
    timer.start(10);
    ui.answerHideDataText(QStringLiteral("secret"), QStringLiteral("pass1234"));
    QVERIFY(ChooseMenuItem(frame, ID_HIDE_DATA));
    timer.stop();

    TK_VERIFY_SCRIPT_DONE(ui);
    QVERIFY(checked);
    QVERIFY(ticks >= 3);
    QCOMPARE(enabledWhileBusy, (QList<bool>{false, false, false, false}));
    QVERIFY(!secondRan);
    QCOMPARE(ui.messages(), QStringList{HideSuccessText()});
    QVERIFY(!doc->IsBusy());
    for (int id : {ID_HIDE_DATA, ID_RETRIEVE_DATA, ID_REMOVE_DATA, ID_FILE_SEND_MAIL})
        QVERIFY2(CurrentMenuItem(frame, id)->isEnabled(), qPrintable(QString::number(id)));
}

QTEST_MAIN(TestLongCommands)
#include "test_long_commands.moc"
