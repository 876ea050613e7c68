// Dialog templates in dialog units and the modal dialog's behaviour: results,
// Enter and Escape, initialisation, tab order, control access by id.

#include "framework/dialog.h"
#include "framework/testing/modal_helpers.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each IDC_ value is the number that GetDlgItem, GetDlgItemText and the other by-number calls use
// to find a control. IDC_STATIC (-1) is given to a label that is never looked up by number.
constexpr int IDC_TEXT = 1000;
constexpr int IDC_CAPTION = 1001;
constexpr int IDC_HIDE_FILE = 1002;
constexpr int IDC_PASSWORD = 1003;
constexpr int IDC_BROWSE = 1004;
constexpr int IDC_GROUP = 1005;
constexpr int IDC_NOTES = 1006;
constexpr int IDC_STATIC = -1;

// The template has id 133 and is 186 by 95 dialog units, with an 8-point font. Every control
// rectangle below is also in dialog units. The add order decides the tab order. The okIsDefault
// flag picks either OK or Browse as the default button.
class SampleDialog : public TkDialog {
public:
    explicit SampleDialog(bool okIsDefault = true)
        : TkDialog(DialogTemplate{133, QStringLiteral("Sample"), QSize(186, 95), 8})
    {
        text = addControl(IDC_TEXT, new QLineEdit, QRect(7, 7, 100, 14));
        staticLabel = addControl(IDC_STATIC, new QLabel(QStringLiteral("&Password:")), QRect(7, 25, 40, 8));
        caption = addControl(IDC_CAPTION, new QLabel(QStringLiteral("Caption")), QRect(7, 35, 40, 8));
        hideFile = addControl(IDC_HIDE_FILE, new QCheckBox(QStringLiteral("Hide A File")), QRect(7, 45, 60, 10));
        password = addControl(IDC_PASSWORD, new QLineEdit, QRect(50, 25, 60, 14));
        group = addControl(IDC_GROUP, new QGroupBox(QStringLiteral("Group")), QRect(120, 5, 60, 40));
        notes = addControl(IDC_NOTES, new QPlainTextEdit, QRect(120, 50, 60, 20));
        browse = addPushButton(IDC_BROWSE, QStringLiteral("Browse"), QRect(7, 74, 50, 14), !okIsDefault);
        ok = addPushButton(IDOK, QStringLiteral("OK"), QRect(75, 74, 50, 14), okIsDefault);
        cancel = addPushButton(IDCANCEL, QStringLiteral("Cancel"), QRect(129, 74, 50, 14));
    }

    // Returning initReturns lets a test decide whether the framework should still move focus to
    // the first tab stop.
    bool OnInitDialog() override
    {
        ++initCount;
        SetDlgItemText(IDC_TEXT, QStringLiteral("initial"));
        return initReturns;
    }
    // When okAllowed is false, TkDialog::OnOK is not reached and the dialog stays open. okCount
    // still counts the attempt.
    void OnOK() override
    {
        ++okCount;
        if (okAllowed)
            TkDialog::OnOK();
    }
    // Records the ids of buttons that reach OnCommand. Browse is the one the tests expect here.
    void OnCommand(int id) override { commands.append(id); }

    QLineEdit* text;
    QLabel* staticLabel;
    QLabel* caption;
    QCheckBox* hideFile;
    QLineEdit* password;
    QGroupBox* group;
    QPlainTextEdit* notes;
    QPushButton* browse;
    QPushButton* ok;
    QPushButton* cancel;
    int initCount = 0;
    int okCount = 0;
    bool okAllowed = true;
    bool initReturns = true;
    QList<int> commands;
};

} // namespace

class TestFrameworkDialog : public QObject {
    Q_OBJECT

private slots:
    // The x values (x, width) scale by base width / 4 and the y values (y, height) by base height
    // / 8. The rectangle's size is scaled on its own, not its right edge.
    void unitArithmetic_data()
    {
        QTest::addColumn<int>("baseWidth");
        QTest::addColumn<int>("baseHeight");
        QTest::addColumn<QRect>("du");
        QTest::addColumn<QRect>("px");
        // x px = x * width / 4, y px = y * height / 8, rounded half away from zero.
        QTest::newRow("classic 6x13 dialog") << 6 << 13 << QRect(0, 0, 186, 95) << QRect(0, 0, 279, 154);
        // Every value lands on a half: 7*6/4 = 10.5 → 11, 4*13/8 = 6.5 → 7, 1*6/4 = 1.5 → 2, and
        // 12*13/8 = 19.5 → 20.
        QTest::newRow("6x13 halves round up") << 6 << 13 << QRect(7, 4, 1, 12) << QRect(11, 7, 2, 20);
        // Here 7*7/4 = 12.25 → 12 and 50*7/4 = 87.5 → 88. The heights are exact: 7*16/8 = 14 and
        // 14*16/8 = 28.
        QTest::newRow("7x16") << 7 << 16 << QRect(7, 7, 50, 14) << QRect(12, 14, 88, 28);
        // The y values round up from 1*15/8 = 1.875 → 2 and 3*15/8 = 5.625 → 6.
        QTest::newRow("8x15 quarters") << 8 << 15 << QRect(1, 1, 3, 3) << QRect(2, 2, 6, 6);
        QTest::newRow("zero") << 6 << 13 << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
        // Rounding goes away from zero even below it: -3*6/4 = -4.5 → -5 and -4*13/8 = -6.5 → -7.
        // For the height, 2*13/8 = 3.25 → 3.
        QTest::newRow("negative offset") << 6 << 13 << QRect(-3, -4, 2, 2) << QRect(-5, -7, 3, 3);
    }
    void unitArithmetic()
    {
        QFETCH(int, baseWidth);
        QFETCH(int, baseHeight);
        QFETCH(QRect, du);
        QFETCH(QRect, px);
        const DialogUnits units(baseWidth, baseHeight);
        QCOMPARE(units.toPixels(du), px);
        // The size overload must agree with the size part of the rectangle overload.
        QCOMPARE(units.toPixels(du.size()), px.size());
    }

    void baseUnitsComeFromTheFont()
    {
        const QFont font = DialogTemplateFont(8);
        QCOMPARE(font.pointSize(), 8);
        const DialogUnits units(font);
        const QFontMetrics metrics(font);
        // The platform's average width: the 52 letters' width / 26, halved, rounded.
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // For a letter advance of 338, this gives 338/26 = 13, then (13+1)/2 = 7. The integer
        // division truncates before the halving rounds.
        QCOMPARE(units.baseWidth(), (letters / 26 + 1) / 2);
        QCOMPARE(units.baseHeight(), metrics.height());
        QVERIFY(units.baseWidth() > 0);
    }

    void templateSizesTheDialogAndItsControls()
    {
        SampleDialog dialog;
        const DialogUnits& u = dialog.units();
        QCOMPARE(dialog.templateId(), 133);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sample"));
        QCOMPARE(dialog.size(), QSize(u.toPixelsX(186), u.toPixelsY(95)));
        // Equal minimum and maximum sizes fix the dialog at its template size.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());  // not resizable
        QCOMPARE(dialog.text->geometry(), u.toPixels(QRect(7, 7, 100, 14)));
        QCOMPARE(dialog.cancel->geometry(), u.toPixels(QRect(129, 74, 50, 14)));
        // The template's 8-point font reaches the controls as well as the dialog.
        QCOMPARE(dialog.text->font().pointSize(), 8);
    }

    void okButtonEndsWithIdOk()
    {
        SampleDialog dialog;
        // The action waits for the dialog to be up inside DoModal. Clicking OK there is what ends
        // the modal loop.
        ActOnNextModal([&](QWidget*) { dialog.ok->click(); });
        QCOMPARE(dialog.DoModal(), IDOK);
        QCOMPARE(dialog.okCount, 1);
    }

    void cancelEndsWithIdCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void cancelEndsWithIdCancel()
    {
        QFETCH(QString, how);
        SampleDialog dialog;
        ActOnNextModal([&](QWidget* modal) {
            // Escape goes to the focused control when there is one, otherwise to the dialog. Every
            // one of the three routes must end the loop with IDCANCEL and never run OnOK.
            if (how == QLatin1String("button"))
                dialog.cancel->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
            else
                modal->close();
        });
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        QCOMPARE(dialog.okCount, 0);
    }

    void okProcessingMayKeepTheDialogOpen()
    {
        SampleDialog dialog;
        // OK is clicked but refused, so only Cancel can end this showing.
        dialog.okAllowed = false;
        ActOnNextModal([&](QWidget*) {
            dialog.ok->click();  // refused: a validation message would stand here
            QVERIFY(dialog.isVisible());
            dialog.cancel->click();
        });
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        QCOMPARE(dialog.okCount, 1);
    }

    void enterRunsTheDefaultButton()
    {
        SampleDialog dialog;
        // Return in a line edit activates the default button. Its result goes through OnOK, not
        // straight to IDOK.
        ActOnNextModal([&](QWidget*) { QTest::keyClick(dialog.password, Qt::Key_Return); });
        QCOMPARE(dialog.DoModal(), IDOK);
        QCOMPARE(dialog.okCount, 1);
    }

    void enterRunsAnotherDefaultButtonsCommand()
    {
        // Enter on the text field triggers Browse, which is not OK or Cancel. So it arrives in
        // OnCommand with its id and leaves the dialog open until Cancel.
        SampleDialog dialog(false);  // Browse is the default button
        ActOnNextModal([&](QWidget*) {
            QTest::keyClick(dialog.text, Qt::Key_Enter);
            dialog.cancel->click();
        });
        QCOMPARE(dialog.DoModal(), IDCANCEL);
        QCOMPARE(dialog.commands, QList<int>{IDC_BROWSE});
        QCOMPARE(dialog.okCount, 0);
    }

    void initialisationRunsOncePerShowingBeforeItShows()
    {
        SampleDialog dialog;
        QCOMPARE(dialog.initCount, 0);
        QString textWhenShown;
        ActOnNextModal([&](QWidget*) {
            textWhenShown = dialog.text->text();
            QCOMPARE(dialog.initCount, 1);
            // The first DoModal's result is not checked. Only the init count and the text seen
            // while shown matter.
            dialog.hide();  // hiding ends the loop; a later show is a new showing
        });
        dialog.DoModal();
        QCOMPARE(textWhenShown, QStringLiteral("initial"));
        QCOMPARE(dialog.initCount, 1);
        ActOnNextModal([&](QWidget*) { dialog.cancel->click(); });
        dialog.DoModal();
        // Each DoModal call runs OnInitDialog once more, not once per dialog object.
        QCOMPARE(dialog.initCount, 2);
    }

    void initialFocusOnTheFirstTabStop()
    {
        SampleDialog dialog;
        QWidget* focused = nullptr;
        ActOnNextModal([&](QWidget*) {
            focused = dialog.focusWidget();
            dialog.cancel->click();
        });
        dialog.DoModal();
        // The text field is the first control added that takes focus, so it is the first tab stop.
        QCOMPARE(dialog.firstTabStop(), static_cast<QWidget*>(dialog.text));
        QCOMPARE(focused, static_cast<QWidget*>(dialog.text));
    }

    void initialisationMayPlaceTheFocusItself()
    {
        SampleDialog dialog;
        // OnInitDialog returning false leaves focus where it already was, here on the password
        // field set before DoModal.
        dialog.initReturns = false;
        dialog.password->setFocus();
        QWidget* focused = nullptr;
        ActOnNextModal([&](QWidget*) {
            focused = dialog.focusWidget();
            dialog.cancel->click();
        });
        dialog.DoModal();
        QCOMPARE(focused, static_cast<QWidget*>(dialog.password));
    }

    void tabOrderIsTemplateOrder()
    {
        SampleDialog dialog;
        // Labels and group boxes take no focus; the rest follow the add order.
        const QList<QWidget*> expected{dialog.text, dialog.hideFile, dialog.password, dialog.notes,
                                       dialog.browse, dialog.ok, dialog.cancel};
        QList<QWidget*> chain{dialog.text};
        // The walk stops on returning to the text field. The cap of 20 ends it if the chain never
        // comes back. Only widgets that accept Tab focus are kept.
        for (QWidget* w = dialog.text->nextInFocusChain(); w != dialog.text && chain.size() < 20;
             w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                chain.append(w);
        QCOMPARE(chain, expected);
    }

    void controlsByNumber()
    {
        SampleDialog dialog;
        QCOMPARE(dialog.GetDlgItem(IDC_TEXT), static_cast<QWidget*>(dialog.text));
        // The label added with -1 is not found by that number.
        QCOMPARE(dialog.GetDlgItem(IDC_STATIC), nullptr);  // -1 is no address
        QCOMPARE(dialog.GetDlgItem(4242), nullptr);
        // An unknown id gives an empty string rather than failing.
        QCOMPARE(dialog.GetDlgItemText(4242), QString());

        // The cases cover a label, a check box, a group box title, a push button, a line edit and
        // a plain text edit. Each reads back its current text.
        struct Case { int id; QString initial; };
        const QList<Case> cases{{IDC_CAPTION, QStringLiteral("Caption")},
                                {IDC_HIDE_FILE, QStringLiteral("Hide A File")},
                                {IDC_GROUP, QStringLiteral("Group")},
                                {IDC_BROWSE, QStringLiteral("Browse")},
                                {IDC_PASSWORD, QString()},
                                {IDC_NOTES, QString()}};
        for (const Case& c : cases) {
            QCOMPARE(dialog.GetDlgItemText(c.id), c.initial);
            dialog.SetDlgItemText(c.id, QStringLiteral("line one\nline two"));
            const QString back = dialog.GetDlgItemText(c.id);
            // Only the first line is required back, since a single-line control need not keep the
            // newline. The failure message names the id.
            QVERIFY2(back.startsWith(QStringLiteral("line one")), qPrintable(QString::number(c.id)));
        }
        // The plain text edit and the label keep both lines.
        QCOMPARE(dialog.notes->toPlainText(), QStringLiteral("line one\nline two"));
        QCOMPARE(dialog.caption->text(), QStringLiteral("line one\nline two"));
        dialog.SetDlgItemText(4242, QStringLiteral("ignored"));  // no control: nothing happens
    }

    void enableAndCheckByNumber()
    {
        SampleDialog dialog;
        dialog.EnableDlgItem(IDC_PASSWORD, false);
        QVERIFY(!dialog.password->isEnabled());
        dialog.EnableDlgItem(IDC_PASSWORD, true);
        QVERIFY(dialog.password->isEnabled());
        QVERIFY(!dialog.IsDlgButtonChecked(IDC_HIDE_FILE));
        dialog.CheckDlgButton(IDC_HIDE_FILE, true);
        QVERIFY(dialog.hideFile->isChecked());
        QVERIFY(dialog.IsDlgButtonChecked(IDC_HIDE_FILE));
        // A line edit is never reported as checked.
        QVERIFY(!dialog.IsDlgButtonChecked(IDC_TEXT));  // not a button
    }
};

QTEST_MAIN(TestFrameworkDialog)
#include "test_framework_dialog.moc"
