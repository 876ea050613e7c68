#include "framework/progress_dialog.h"

#include "framework/message_box.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Wide enough for a label naming a file and a picture on one line.
constexpr int kMinimumWidthInCharacters = 48;
} // namespace

CProgressDialog::CProgressDialog(const QString& label, bool cancellable, QWidget* parent)
    : QDialog(parent),
      m_label(new QLabel(label, this)),
      m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(CancelText(), this))
{
    setWindowTitle(MessageBoxCaption());
    m_label->setTextFormat(Qt::PlainText);  // file names are shown as they are
    m_label->setWordWrap(true);
    m_bar->setAccessibleName(label);
    m_bar->setTextVisible(true);
    // Enter must not cancel by accident: the button reacts to a click, Space
    // and Escape only.
    m_cancel->setAutoDefault(false);
    m_cancel->setEnabled(cancellable);
    connect(m_cancel, &QPushButton::clicked, this, &CProgressDialog::RequestCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * kMinimumWidthInCharacters);
    SetPercent(-1);
}

QString CProgressDialog::CancelText()
{
    return QStringLiteral("Cancel");
}

void CProgressDialog::SetPercent(int percent)
{
    if (percent < 0) {
        m_bar->setRange(0, 0);  // a moving bar: the total is not known yet
        return;
    }
    m_bar->setRange(0, 100);
    m_bar->setValue(std::min(percent, 100));
}

void CProgressDialog::DisableCancel()
{
    m_cancel->setEnabled(false);
}

void CProgressDialog::RequestCancel()
{
    if (!m_cancel->isEnabled())
        return;
    // Asked once: the work stops at its next check, and the dialog closes then.
    DisableCancel();
    emit cancelRequested();
}

void CProgressDialog::reject()
{
    RequestCancel();
}

void CProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    RequestCancel();
}
