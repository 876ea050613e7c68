#pragma once
// Modal dialogs built from templates laid out in dialog units.
//
// A dialog unit is a quarter of the dialog font's average character width
// horizontally and an eighth of its character height vertically, so a template
// keeps its proportions whatever the font. Controls are added in template order,
// which is also the tab order, each with a numeric id by which handlers read
// and set it. Group boxes and bare frames let clicks through to the controls
// they frame, whatever their place in the template. DoModal returns IDOK when OnOK ends the dialog and IDCANCEL on
// Cancel, Escape or the close box. Enter runs the default push button.

#include "framework/message_box.h"

#include <QDialog>
#include <QFont>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QPushButton;

// Converts dialog units to pixels for one font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // Base units given directly (pixels), e.g. the platform's classic 6 x 13.
    DialogUnits(int baseWidth, int baseHeight);
    int baseWidth() const { return m_baseWidth; }    // average character width, px
    int baseHeight() const { return m_baseHeight; }  // character height, px
    int toPixelsX(int du) const;
    int toPixelsY(int du) const;
    QRect toPixels(const QRect& du) const;
    QSize toPixels(const QSize& du) const;

private:
    int m_baseWidth;
    int m_baseHeight;
};

// The font a template names as "MS Shell Dlg" at the given size: the desktop's
// sans-serif user-interface face.
QFont DialogTemplateFont(int pointSize = 8);

struct DialogTemplate {
    int id = 0;
    QString caption;
    QSize sizeDu;          // client area in dialog units
    int fontPointSize = 8;
};

class TkDialog : public QDialog {
    Q_OBJECT
public:
    explicit TkDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Runs the dialog modally: IDOK or IDCANCEL. Any wait cursor is lifted
    // while the dialog is up and comes back after it.
    int DoModal();

    int templateId() const { return m_templateId; }
    const DialogUnits& units() const { return m_units; }

    QWidget* GetDlgItem(int id) const;
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    void EnableDlgItem(int id, bool enable);
    // Check boxes and radio buttons by id.
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);
    // Moves the focus to a control as the keyboard would (an edit's text is selected).
    void GotoDlgCtrl(int id);
    // The first control that takes the focus with Tab, in template order.
    QWidget* firstTabStop() const { return m_firstInTabOrder; }

protected:
    // Places a control from its template rectangle (dialog units) and registers
    // it under id (0 or -1 for controls no handler addresses). Returns widget.
    template <class W>
    W* addControl(int id, W* widget, const QRect& du)
    {
        placeControl(id, widget, du);
        return widget;
    }
    // A push button whose click runs OnCommand(id); id 1 runs OnOK, 2 OnCancel.
    QPushButton* addPushButton(int id, const QString& text, const QRect& du, bool isDefault = false);

    // Runs once per showing (each DoModal), before the dialog shows. Return value as the
    // platform's: true lets the framework place the focus on the first tab
    // stop; false means the handler placed the focus itself.
    virtual bool OnInitDialog();
    virtual void OnOK();       // default: EndDialog(IDOK)
    virtual void OnCancel();   // default: EndDialog(IDCANCEL)
    virtual void OnCommand(int id);  // push buttons other than 1 and 2
    void EndDialog(int result);

    void showEvent(QShowEvent* event) override;

public:
    void reject() override;   // Escape and the close box
    void accept() override;   // the framework's OK processing

private:
    void placeControl(int id, QWidget* widget, const QRect& du);

    int m_templateId;
    DialogUnits m_units;
    QMap<int, QPointer<QWidget>> m_controls;
    QWidget* m_firstInTabOrder = nullptr;
    QWidget* m_lastInTabOrder = nullptr;
    bool m_initialised = false;
};
