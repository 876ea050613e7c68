// Every control of the three dialogs (Data Entry 133, Password 134, About
// 100) as a mouse user meets it: a press and release at the control's centre,
// sent to the dialog's window in the dialog's own coordinates so that Qt finds
// the receiver as it does for a real click, must reach that control; typing
// afterwards must fill that control and no other.

#include "dialogs/dlg_about.h"
#include "dialogs/dlg_get_password.h"
#include "dialogs/dlg_hide_data.h"
#include "dialogs/link_label.h"
#include "dialogs/shell_open.h"
#include "recording_presenter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Browse answers without a file dialog.
class QuietHideData : public CDlgHideData {
public:
    int browsed = 0;

protected:
    QString ChooseFileToHide(const QString&) override
    {
        ++browsed;
        return {};
    }
};

// Which widget a mouse press reached, as Qt delivered it.
class PressWatcher : public QObject {
public:
    PressWatcher() { qApp->installEventFilter(this); }
    ~PressWatcher() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> receiver;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !receiver)
            receiver = static_cast<QWidget*>(watched);
        return false;
    }
};

// The controls a user can click: enabled, shown, and taking the focus on a
// click or, for a link, opening it.
QList<QWidget*> ClickableControls(const QDialog& dialog)
{
    QList<QWidget*> controls;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        const auto* link = qobject_cast<CLinkLabel*>(child);
        if ((child->focusPolicy() & Qt::ClickFocus) || (link && link->linkKind() != CLinkLabel::NoLink))
            controls.append(child);
    }
    return controls;
}

QWidget* TextInput(QWidget* control)
{
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control))
        return control;
    return nullptr;
}

QString InputText(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input))
        return line->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(input))
        return box->toPlainText();
    return {};
}

// A left click at pos (dialog coordinates), delivered through the window.
void ClickAt(QDialog& dialog, const QPoint& pos)
{
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
}

void TypeIntoWindow(QDialog& dialog, const QString& text)
{
    for (const QChar ch : text)
        QTest::keyClick(dialog.windowHandle(), ch.toLatin1());
}

void ShowAndActivate(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

using DialogFactory = std::function<std::unique_ptr<TkDialog>()>;

} // namespace

class TestDialogClicks : public QObject {
    Q_OBJECT
private slots:
    void everyControlTakesItsClick_data();
    void everyControlTakesItsClick();
};

void TestDialogClicks::everyControlTakesItsClick_data()
{
    QTest::addColumn<int>("dialogId");
    QTest::addColumn<bool>("fileMode");  // Data Entry: "Hide A File" ticked by a click first
    QTest::newRow("Data Entry, text mode") << 133 << false;
    QTest::newRow("Data Entry, file mode") << 133 << true;
    QTest::newRow("Password") << 134 << false;
    QTest::newRow("About") << 100 << false;
}

void TestDialogClicks::everyControlTakesItsClick()
{
    QFETCH(int, dialogId);
    QFETCH(bool, fileMode);
    RecordingPresenter boxes;
    const ShellOpenHook previousShell = SetShellOpenHook([](const QString&) { return true; });
    const auto make = [dialogId]() -> std::unique_ptr<TkDialog> {
        switch (dialogId) {
        case 133: return std::make_unique<QuietHideData>();
        case 134: return std::make_unique<CDlgGetPassword>();
        default: return std::make_unique<CAboutDlg>();
        }
    };

    // A fresh dialog for each control: a click on OK or Cancel ends it.
    int count = 0;
    for (int index = 0;; ++index) {
        std::unique_ptr<TkDialog> dialog = make();
        ShowAndActivate(*dialog);
        if (fileMode) {
            QCheckBox* hideFile = qobject_cast<CDlgHideData*>(dialog.get())->hideFileCheckBox();
            ClickAt(*dialog, hideFile->geometry().center());
            QVERIFY(hideFile->isChecked());
        }
        const QList<QWidget*> controls = ClickableControls(*dialog);
        if (index >= controls.size())
            break;
        QWidget* control = controls.at(index);
        const QString name = control->metaObject()->className() + QStringLiteral(" ")
            + (qobject_cast<QAbstractButton*>(control) ? qobject_cast<QAbstractButton*>(control)->text()
                                                         : control->accessibleName());
        QMap<QWidget*, QString> before;
        for (QWidget* other : controls)
            if (QWidget* input = TextInput(other))
                before.insert(input, InputText(input));

        PressWatcher watcher;
        ClickAt(*dialog, control->geometry().center());
        QVERIFY2(watcher.receiver, qPrintable(name + QStringLiteral(": no widget took the press")));
        QVERIFY2(watcher.receiver == control || control->isAncestorOf(watcher.receiver),
                 qPrintable(name + QStringLiteral(": the press went to ") + watcher.receiver->metaObject()->className()
                            + QStringLiteral(" ") + watcher.receiver->objectName()));

        if (QWidget* input = TextInput(control)) {
            QCOMPARE(QApplication::focusWidget(), input);
            TypeIntoWindow(*dialog, QStringLiteral("pass1234"));
            QVERIFY2(InputText(input).contains(QStringLiteral("pass1234")), qPrintable(name));
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (it.key() != input)
                    QCOMPARE(InputText(it.key()), it.value());
        }
        ++count;
    }
    SetShellOpenHook(previousShell);
    QVERIFY(count >= 2);
}

QTEST_MAIN(TestDialogClicks)
#include "test_dialog_clicks.moc"
