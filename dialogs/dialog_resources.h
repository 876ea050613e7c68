#pragma once
// The dialogs' pictures: the About banner (bitmap 148), the application icon
// (icon 128) and the link cursor (cursor 146). They are compiled into the
// dialogs library; the loaders register that resource block on first use.

#include <QCursor>
#include <QPixmap>

inline constexpr int IDB_ABOUT_BANNER = 148;
inline constexpr int IDI_APP_ICON = 128;
inline constexpr int IDC_LINK_CURSOR = 146;

// Registers the library's resources; safe to call any number of times.
void InitDialogResources();

QPixmap LoadAboutBanner();   // 335 x 61
QPixmap LoadAppIcon();       // 32 x 32
QCursor LoadLinkCursor();    // 32 x 32, hot spot at the fingertip (5, 0)
