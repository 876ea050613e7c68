// What a screen reader says for every input of the three dialogs: each one
// that takes the focus or a click has an accessible name, taken from the
// static that labels it or given explicitly.

#include "dialogs/dlg_about.h"
#include "dialogs/dlg_get_password.h"
#include "dialogs/dlg_hide_data.h"
#include "dialogs/link_label.h"

#include <QAccessible>
#include <QTest>

#include <memory>

using ControlNames = QMap<int, QString>;

namespace {

// Empty when Qt offers no accessible interface for the widget, which the checks below treat as a
// missing name.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Any id other than 133 or 134 gives the About box, so the About row relies on this default.
std::unique_ptr<TkDialog> MakeDialog(int id)
{
    switch (id) {
    case 133: return std::make_unique<CDlgHideData>();
    case 134: return std::make_unique<CDlgGetPassword>();
    default: return std::make_unique<CAboutDlg>();
    }
}

} // namespace

class TestDialogAccessibility : public QObject {
    Q_OBJECT
private slots:
    void everyInputHasAName_data();
    void everyInputHasAName();
};

void TestDialogAccessibility::everyInputHasAName_data()
{
    QTest::addColumn<int>("dialogId");
    QTest::addColumn<ControlNames>("names");  // control id -> the name it must have
    QTest::newRow("Data Entry") << 133
                                << ControlNames{{1000, "Hide Some Text:"},
                                                      {1004, "File to hide"},
                                                      {1007, "Enter Password:"},
                                                      {1008, "Confirm Password:"},
                                                      {1002, "Hide A File"},
                                                      {1001, "Browse..."}};
    QTest::newRow("Password") << 134
                              << ControlNames{{1007, "Please enter your password to retrieve hidden data"}};
    // In the About box only the web link (1025) is checked by id; the loop below still covers
    // every input.
    QTest::newRow("About") << 100 << ControlNames{{1025, "http://www.orvane.example.com"}};
}

void TestDialogAccessibility::everyInputHasAName()
{
    QFETCH(int, dialogId);
    QFETCH(ControlNames, names);
    const std::unique_ptr<TkDialog> dialog = MakeDialog(dialogId);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // Each listed control is looked up by its template id and must carry exactly the given name.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        QCOMPARE(AccessibleName(dialog->GetDlgItem(it.key())), it.value());
    int inputs = 0;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* link = qobject_cast<CLinkLabel*>(child);
        // Direct children only; a child counts as an input when it takes Tab focus or is a
        // CLinkLabel with a link, so plain statics and frames are skipped.
        if (!(child->focusPolicy() & Qt::TabFocus) && !(link && link->linkKind() != CLinkLabel::NoLink))
            continue;
        ++inputs;
        QVERIFY2(!AccessibleName(child).isEmpty(), child->metaObject()->className());
    }
    // At least two inputs must be found, so the loop cannot pass by checking nothing.
    QVERIFY(inputs >= 2);
}

QTEST_MAIN(TestDialogAccessibility)
#include "test_dialog_accessibility.moc"
