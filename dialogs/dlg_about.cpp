/*
 * Builds the About box from dialog-unit rectangles, registering its resources first, then styles
 * its three captions once the dialog initialises. Its face follows the desktop palette only while
 * that palette is light; under a dark one it takes a fixed light grey, and this is checked again
 * on every application palette change.
 */
#include "dialogs/dlg_about.h"

#include "dialogs/dialog_resources.h"
#include "dialogs/maker_site.h"
#include "dialogs/svg_artwork.h"
#include "tavrisk/version.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>

namespace {
// The licence is named here; its text is the LICENSE file, installed with the
// program as share/doc/tavrisk/copyright.
const char kCopyrightLine[] = "Copyright (C) 2026 Orvane, MIT License";

DialogTemplate aboutTemplate()
{
    DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.caption = QStringLiteral("About Orvane Tavrisk");
    // Size in dialog units, the same units as the control rectangles below.
    t.sizeDu = QSize(238, 145);
    t.fontPointSize = 8;
    return t;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : TkDialog(aboutTemplate(), parent)
{
    // Must come before the picture paths below are loaded.
    InitDialogResources();

    // Template order, which is also the tab order and, first on top, the
    // stacking order.
    // A static picture control sizes itself to its image.
    QWidget* icon = addControl(-1, new CSvgPicture(AppIconPath(), kAppIconSize, false), QRect(12, 91, 21, 20));
    // The template rectangle only places the picture; its size becomes the image's own 32 by 32.
    icon->resize(kAppIconSize);
    const QString versionLine = QStringLiteral("Version %1").arg(QLatin1String(tavrisk::kVersion));
    addLabel(m_ctlVersion, IDC_VERSION, versionLine, SS_RIGHT, QRect(154, 49, 76, 14));
    QWidget* ok = addPushButton(IDOK, QStringLiteral("OK"), QRect(93, 122, 50, 16), true);
    addLabel(m_ctlCopyright, IDC_COPYRIGHT, QString::fromLatin1(kCopyrightLine), SS_LEFT, QRect(66, 88, 147, 13));
    addLabel(m_ctlWebLink, IDC_WEBLINK, QString::fromLatin1(kMakerWebSite), SS_LEFT, QRect(66, 101, 115, 14));
    QWidget* frameText = addControl(-1, new QGroupBox, QRect(46, 79, 185, 40));
    QWidget* frameIcon = addControl(-1, new QGroupBox, QRect(7, 78, 36, 40));
    QWidget* banner = addControl(-1, new CSvgPicture(AboutBannerPath(), kAboutBannerSize, true), QRect(7, 7, 223, 38));
    banner->resize(kAboutBannerSize);

    // Each lower() sends its widget to the bottom, so after the loop the banner is lowest and the
    // icon highest, as in the template's stacking.
    for (QWidget* w : {icon, static_cast<QWidget*>(&m_ctlVersion), ok, static_cast<QWidget*>(&m_ctlCopyright),
                       static_cast<QWidget*>(&m_ctlWebLink), frameText, frameIcon, banner})
        w->lower();
    KeepLightFace();
}

void CAboutDlg::KeepLightFace()
{
    // A lightness below 128 out of 255 counts as a dark desktop.
    const bool darkDesktop = QApplication::palette().color(QPalette::Window).lightness() < 128;
    // The classic dialog face; a default palette inherits the desktop's again.
    setPalette(darkDesktop ? QPalette(QColor(0xF0, 0xF0, 0xF0)) : QPalette());
}

void CAboutDlg::changeEvent(QEvent* event)
{
    // Reapplied on each desktop palette change, so the box goes back to the inherited palette when
    // the desktop turns light.
    if (event->type() == QEvent::ApplicationPaletteChange)
        KeepLightFace();
    TkDialog::changeEvent(event);
}

void CAboutDlg::addLabel(CLinkLabel& label, int id, const QString& text, unsigned style, const QRect& du)
{
    // The label is created with its rectangle converted to pixels, and addControl then registers
    // it under id with the dialog-unit rectangle.
    label.Create(text, style, units().toPixels(du), this, id);
    addControl(id, &label, du);
}

bool CAboutDlg::OnInitDialog()
{
    TkDialog::OnInitDialog();

    // Each setter returns the label, so the calls chain; 255, 128, 0 is orange.
    m_ctlVersion.SetCaptionColor(MakeColorRef(255, 128, 0)).SetBold(true).SetPointSize(10);
    m_ctlCopyright.SetCaptionColor(MakeColorRef(0, 0, 0)).SetFaceName(QStringLiteral("Arial"), ANSI_CHARSET).SetPointSize(8);

    const QCursor hand = LoadLinkCursor();
    m_ctlWebLink.SetWebLink(true, false)
        .SetLinkTarget(QString::fromLatin1(kMakerWebSiteUrl))
        .SetCaptionColor(MakeColorRef(0, 0, 255))
        .SetUnderline(true)
        .SetPointSize(9)
        .SetPointerCursor(&hand);
    return true;
}
