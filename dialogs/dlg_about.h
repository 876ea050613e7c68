#pragma once
// CAboutDlg: the About box of the Help menu, from dialog template 100. Its
// version and copyright lines are styled captions; the web address is a link
// that opens the maker's site and leaves the box open.

#include "dialogs/link_label.h"
#include "framework/dialog.h"

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDC_VERSION = 1023;
inline constexpr int IDC_COPYRIGHT = 1024;
inline constexpr int IDC_WEBLINK = 1025;

class CAboutDlg : public TkDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void changeEvent(QEvent* event) override;

    CLinkLabel m_ctlVersion;
    CLinkLabel m_ctlWebLink;
    CLinkLabel m_ctlCopyright;

private:
    void addLabel(CLinkLabel& label, int id, const QString& text, unsigned style, const QRect& du);
    // The box is artwork for a light face: its banner and the fixed colours
    // of its captions (orange, black, blue) were made for one. Under a dark
    // desktop palette it keeps a light face of its own, so they stay readable.
    void KeepLightFace();
};
