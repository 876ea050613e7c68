#include "framework/dialog.h"

#include "framework/wait_cursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>

namespace {
// Rounded a * b / c, as the platform's MulDiv.
int mulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// A group box or a bare frame only draws a border (and a title) around other
// controls. Such a static never takes the mouse: a template may list it after
// the controls it frames, which puts it on top of them, and a click meant for
// an edit or button inside must still reach that control.
bool IsFrameOnlyStatic(const QWidget* widget)
{
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return !group->isCheckable();
    return widget->metaObject() == &QFrame::staticMetaObject;
}
} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseWidth = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    m_baseHeight = metrics.height();
    if (m_baseWidth <= 0)
        m_baseWidth = 1;
    if (m_baseHeight <= 0)
        m_baseHeight = 1;
}

DialogUnits::DialogUnits(int baseWidth, int baseHeight)
    : m_baseWidth(baseWidth > 0 ? baseWidth : 1), m_baseHeight(baseHeight > 0 ? baseHeight : 1)
{
}

int DialogUnits::toPixelsX(int du) const { return mulDiv(du, m_baseWidth, 4); }
int DialogUnits::toPixelsY(int du) const { return mulDiv(du, m_baseHeight, 8); }

QRect DialogUnits::toPixels(const QRect& du) const
{
    return QRect(toPixelsX(du.x()), toPixelsY(du.y()), toPixelsX(du.width()), toPixelsY(du.height()));
}

QSize DialogUnits::toPixels(const QSize& du) const
{
    return QSize(toPixelsX(du.width()), toPixelsY(du.height()));
}

QFont DialogTemplateFont(int pointSize)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    return font;
}

TkDialog::TkDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent),
      m_templateId(dialogTemplate.id),
      m_units(DialogTemplateFont(dialogTemplate.fontPointSize))
{
    setFont(DialogTemplateFont(dialogTemplate.fontPointSize));
    setWindowTitle(dialogTemplate.caption);
    // Modal frame with caption and system menu: fixed size, no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(m_units.toPixels(dialogTemplate.sizeDu));
    setModal(true);
}

int TkDialog::DoModal()
{
    // The arrow is back while the user works in the dialog.
    const OverrideCursorLift lift;
    // Every showing starts with its initialisation, as a freshly created
    // dialog window would.
    m_initialised = false;
    const int result = exec();
    // QDialog's own "rejected" (0: a plain done(0), or the dialog torn down
    // while it ran) is a cancel; EndDialog values pass through.
    return result == QDialog::Rejected ? IDCANCEL : result;
}

QWidget* TkDialog::GetDlgItem(int id) const
{
    return m_controls.value(id).data();
}

QString TkDialog::GetDlgItemText(int id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return w ? w->windowTitle() : QString();
}

void TkDialog::SetDlgItemText(int id, const QString& text)
{
    QWidget* w = GetDlgItem(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setPlainText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (w) w->setWindowTitle(text);
}

void TkDialog::EnableDlgItem(int id, bool enable)
{
    if (QWidget* w = GetDlgItem(id))
        w->setEnabled(enable);
}

bool TkDialog::IsDlgButtonChecked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button && button->isChecked();
}

void TkDialog::CheckDlgButton(int id, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        button->setChecked(checked);
}

void TkDialog::GotoDlgCtrl(int id)
{
    if (QWidget* w = GetDlgItem(id))
        w->setFocus(Qt::TabFocusReason);
}

QPushButton* TkDialog::addPushButton(int id, const QString& text, const QRect& du, bool isDefault)
{
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    connect(button, &QPushButton::clicked, this, [this, id] {
        if (id == IDOK) OnOK();
        else if (id == IDCANCEL) OnCancel();
        else OnCommand(id);
    });
    return addControl(id, button, du);
}

void TkDialog::placeControl(int id, QWidget* widget, const QRect& du)
{
    widget->setParent(this);
    widget->setGeometry(m_units.toPixels(du));
    if (IsFrameOnlyStatic(widget))
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (id != 0 && id != -1)
        m_controls.insert(id, widget);
    if (widget->focusPolicy() & Qt::TabFocus) {
        if (!m_firstInTabOrder)
            m_firstInTabOrder = widget;
        if (m_lastInTabOrder)
            QWidget::setTabOrder(m_lastInTabOrder, widget);
        m_lastInTabOrder = widget;
    }
}

bool TkDialog::OnInitDialog() { return true; }
void TkDialog::OnOK() { EndDialog(IDOK); }
void TkDialog::OnCancel() { EndDialog(IDCANCEL); }
void TkDialog::OnCommand(int) {}

void TkDialog::EndDialog(int result)
{
    QDialog::done(result);
}

void TkDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        if (OnInitDialog() && m_firstInTabOrder)
            m_firstInTabOrder->setFocus(Qt::TabFocusReason);
    }
    QDialog::showEvent(event);
}

void TkDialog::reject() { OnCancel(); }
void TkDialog::accept() { OnOK(); }
