// Long work off the UI thread: it runs on a worker while the UI thread keeps
// handling events, quick work shows no dialog, longer work a modal progress
// dialog whose Cancel (clicked as a user clicks it), Escape and close box ask
// the work to stop, greyed once the work has committed or cannot stop. Run
// at scale factors 1 and 2 (see CMakeLists.txt).

#include "framework/long_operation.h"
#include "framework/progress_dialog.h"
#include "framework/testing/modal_helpers.h"
#include "framework/wait_cursor.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

using tavrisk::core::OperationContext;

namespace {

// Long enough for any check here; the work gives up after it so that a
// broken runner fails the test instead of hanging it.
constexpr int kPatienceMs = 10000;

// Work that reports a quarter done, then waits until it is asked to stop
// (true) or released (false).
struct StoppableWork {
    QSemaphore release;
    std::atomic<bool> stoppedByCancel{false};

    LongOperationWork work()
    {
        return [this](OperationContext& context) {
            context.Report(50, 200);
            for (int waited = 0; waited < kPatienceMs; waited += 5) {
                if (context.ShouldStop()) {
                    stoppedByCancel = true;
                    return;
                }
                if (release.tryAcquire(1, 5))
                    return;
            }
        };
    }
};

} // namespace

class TestFrameworkLongOperation : public QObject {
    Q_OBJECT
private slots:
    void percentOf_data();
    void percentOf();
    void quickWorkShowsNoDialog();
    void eventsFlowWhileWorkRuns();
    void cancelClickedStopsTheWork();
    void escapeAndCloseBoxAskForCancel_data();
    void escapeAndCloseBoxAskForCancel();
    void commitGreysCancel();
    void workThatCannotStopHasCancelGreyed();
    void whatTheWorkThrowsIsThrownAgain();
};

void TestFrameworkLongOperation::percentOf_data()
{
    QTest::addColumn<quint64>("done");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("no total yet") << quint64(0) << quint64(0) << -1;
    QTest::newRow("start") << quint64(0) << quint64(100) << 0;
    QTest::newRow("a third, rounded down") << quint64(1) << quint64(3) << 33;
    QTest::newRow("just short of the end") << quint64(999) << quint64(1000) << 99;
    QTest::newRow("end") << quint64(100) << quint64(100) << 100;
    QTest::newRow("beyond the total") << quint64(150) << quint64(100) << 100;
    QTest::newRow("half of a huge total") << (quint64(1) << 62) << (quint64(1) << 63) << 50;
}

void TestFrameworkLongOperation::percentOf()
{
    QFETCH(quint64, done);
    QFETCH(quint64, total);
    QFETCH(int, percent);
    QCOMPARE(CLongOperation::PercentOf(done, total), percent);
}

void TestFrameworkLongOperation::quickWorkShowsNoDialog()
{
    const ShownWindowCounter<CProgressDialog> watcher;
    QThread* ranOn = nullptr;
    RunWithProgressDialog({QStringLiteral("Quick…")}, [&](OperationContext& context) {
        context.Report(1, 1);
        ranOn = QThread::currentThread();
    });
    QVERIFY(ranOn);
    QVERIFY(ranOn != QThread::currentThread());
    QCOMPARE(watcher.shown(), 0);
}

// A timer on the UI thread keeps ticking through the quiet first half second
// and while the dialog is up: the work goes on only once it has heard enough
// ticks of both.
void TestFrameworkLongOperation::eventsFlowWhileWorkRuns()
{
    QSemaphore quietTicks;
    QSemaphore dialogTicks;
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        if (qobject_cast<CProgressDialog*>(QApplication::activeModalWidget()))
            dialogTicks.release();
        else
            quietTicks.release();
    });
    timer.start(10);
    bool heardQuiet = false;
    bool heardDialog = false;
    RunWithProgressDialog({QStringLiteral("Ticking…")}, [&](OperationContext&) {
        heardQuiet = quietTicks.tryAcquire(5, kPatienceMs);
        heardDialog = dialogTicks.tryAcquire(5, kPatienceMs);
    });
    timer.stop();
    QVERIFY(heardQuiet);
    QVERIFY(heardDialog);
}

void TestFrameworkLongOperation::cancelClickedStopsTheWork()
{
    StoppableWork stoppable;
    const CWaitCursor wait;  // as a command holds it
    QString title, label;
    int percent = -2;
    int cursorsWhileUp = -1;
    bool visibleAfterClick = false;
    ActOnNextModalAs<CProgressDialog>([&](CProgressDialog* dialog) {
        QVERIFY(dialog);
        title = dialog->windowTitle();
        label = dialog->label()->text();
        percent = dialog->progressBar()->value();
        cursorsWhileUp = OverrideCursorDepth();
        QVERIFY(dialog->cancelButton()->isEnabled());
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        ClickAtCentre(dialog->cancelButton());
        // The dialog stays until the work has stopped.
        visibleAfterClick = dialog->isVisible() && !dialog->cancelButton()->isEnabled();
    });
    RunWithProgressDialog({QStringLiteral("Extracting report.pdf from photo.jpg…")}, stoppable.work());
    QVERIFY(stoppable.stoppedByCancel);
    QCOMPARE(title, QStringLiteral("Tavrisk"));
    QCOMPARE(label, QStringLiteral("Extracting report.pdf from photo.jpg…"));
    QCOMPARE(percent, 25);
    QCOMPARE(cursorsWhileUp, 0);         // lifted while the dialog is up
    QCOMPARE(OverrideCursorDepth(), 1);  // and back afterwards
    QVERIFY(visibleAfterClick);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFrameworkLongOperation::escapeAndCloseBoxAskForCancel_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Escape") << false;
    QTest::newRow("close box") << true;
}

void TestFrameworkLongOperation::escapeAndCloseBoxAskForCancel()
{
    QFETCH(bool, closeBox);
    StoppableWork stoppable;
    ActOnNextModalAs<CProgressDialog>([&](CProgressDialog* dialog) {
        QVERIFY(dialog);
        if (closeBox)
            dialog->close();
        else
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    RunWithProgressDialog({QStringLiteral("Hiding data in photo.jpg…")}, stoppable.work());
    QVERIFY(stoppable.stoppedByCancel);
}

// Past its commit point the work finishes whatever is asked.
void TestFrameworkLongOperation::commitGreysCancel()
{
    QSemaphore release;
    bool cancelHeard = true;
    bool greyed = false;
    ActOnNextModalAs<CProgressDialog>([&](CProgressDialog* dialog) {
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->cancelButton()->isEnabled());
        greyed = true;
        ClickAtCentre(dialog->cancelButton());
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        dialog->close();
        QVERIFY(dialog->isVisible());
        release.release();
    });
    RunWithProgressDialog({QStringLiteral("Replacing the hidden data in photo.jpg…")},
                          [&](OperationContext& context) {
                              context.Report(1, 2);
                              context.Commit();
                              release.tryAcquire(1, kPatienceMs);
                              cancelHeard = context.CancelRequested();
                          });
    QVERIFY(greyed);
    QVERIFY(!cancelHeard);
}

void TestFrameworkLongOperation::workThatCannotStopHasCancelGreyed()
{
    StoppableWork stoppable;
    bool greyed = false;
    ActOnNextModalAs<CProgressDialog>([&](CProgressDialog* dialog) {
        QVERIFY(dialog);
        greyed = !dialog->cancelButton()->isEnabled();
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        QTest::qWait(50);  // a cancel, had it been asked, would have reached the work by now
        stoppable.release.release();
    });
    RunWithProgressDialog({QStringLiteral("Opening photo.jpg…"), false}, stoppable.work());
    QVERIFY(greyed);
    QVERIFY(!stoppable.stoppedByCancel);
}

void TestFrameworkLongOperation::whatTheWorkThrowsIsThrownAgain()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunWithProgressDialog({QStringLiteral("Failing…")}, [](OperationContext&) {
        throw std::runtime_error("no more");
    }));
}

QTEST_MAIN(TestFrameworkLongOperation)
#include "test_framework_long_operation.moc"
