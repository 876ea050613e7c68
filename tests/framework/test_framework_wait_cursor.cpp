// The wait cursor: shown by a scope guard, gone on every way out of a scope,
// lifted while a dialog or message box is up and back afterwards.

#include "framework/dialog.h"
#include "framework/testing/modal_helpers.h"
#include "framework/wait_cursor.h"

#include <QGuiApplication>
#include <QTest>

#include <stdexcept>

namespace {

// The guard lives inside a function. On an early return the depth is read while the guard still
// exists, giving 1, and the guard's destructor then removes the layer.
int commandThatReturnsEarly(bool early)
{
    CWaitCursor wait;
    if (early)
        return OverrideCursorDepth();
    return -1;
}

// The throw unwinds the guard as well, so the layer is removed on this path too.
void commandThatThrows()
{
    CWaitCursor wait;
    throw std::runtime_error("read failed");
}

} // namespace

class TestFrameworkWaitCursor : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(NoOverrideCursor()); }

    void guardShowsTheWaitCursorForItsScope()
    {
        QVERIFY(NoOverrideCursor());
        {
            CWaitCursor wait;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QCOMPARE(OverrideCursorDepth(), 1);
        }
        QVERIFY(NoOverrideCursor());
    }

    void everyWayOutRestoresTheArrow()
    {
        QCOMPARE(commandThatReturnsEarly(true), 1);
        QVERIFY(NoOverrideCursor());
        QCOMPARE(commandThatReturnsEarly(false), -1);
        QVERIFY(NoOverrideCursor());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, commandThatThrows());
        QVERIFY(NoOverrideCursor());
    }

    // End removes the guard's layer, and a second End does nothing. Restore pushes the layer back
    // only when it has been ended, so the depth stays at 1.
    void endAndRestore()
    {
        CWaitCursor wait;
        wait.End();
        QVERIFY(NoOverrideCursor());
        wait.End();  // twice is harmless
        QVERIFY(NoOverrideCursor());
        wait.Restore();
        QCOMPARE(OverrideCursorDepth(), 1);
        wait.Restore();  // already showing: no second layer
        QCOMPARE(OverrideCursorDepth(), 1);
    }

    // Each guard adds one layer. The inner guard's destructor removes only its own, leaving a
    // depth of 1.
    void nestedGuardsUnwindInOrder()
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            QCOMPARE(OverrideCursorDepth(), 2);
        }
        QCOMPARE(OverrideCursorDepth(), 1);
    }

    void liftPutsBackTheSameStack()
    {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        {
            // The lift takes off every override layer (here two) for its lifetime. It puts them
            // back in the same order, with WaitCursor on top and BusyCursor beneath.
            const OverrideCursorLift lift;
            QCOMPARE(lift.liftedCount(), 2);
            QVERIFY(NoOverrideCursor());
        }
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QGuiApplication::restoreOverrideCursor();
    }

    void dialogsRunWithTheArrow()
    {
        CWaitCursor wait;
        // DoModal lifts the wait cursor while the dialog is modal, so the depth inside is 0. The
        // rejected dialog answers IDCANCEL, and the depth is back to 1 afterwards.
        TkDialog dialog(DialogTemplate{134, QStringLiteral("Password"), QSize(100, 50), 8});
        int depthInside = -1;
        ActOnNextModal([&](QWidget*) {
            depthInside = OverrideCursorDepth();
            dialog.reject();
        });
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        QCOMPARE(depthInside, 0);
        QCOMPARE(OverrideCursorDepth(), 1);
    }
};

QTEST_MAIN(TestFrameworkWaitCursor)
#include "test_framework_wait_cursor.moc"
