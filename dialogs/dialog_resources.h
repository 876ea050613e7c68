#pragma once
// The dialogs' pictures: the About banner (bitmap 148), the application icon
// (icon 128) and the link cursor (cursor 146), drawn from SVG sources
// (svg_artwork.h). They are compiled into the dialogs library; the loaders
// register that resource block on first use.

#include <QCursor>
#include <QSize>
#include <QString>

inline constexpr int IDB_ABOUT_BANNER = 148;
inline constexpr int IDI_APP_ICON = 128;
inline constexpr int IDC_LINK_CURSOR = 146;

inline constexpr QSize kAboutBannerSize(335, 61);
inline constexpr QSize kAppIconSize(32, 32);

// Registers the library's resources; safe to call any number of times.
void InitDialogResources();

QString AboutBannerPath();   // 335 x 61, no transparency
QString AppIconPath();       // square
QCursor LoadLinkCursor();    // 32 x 32, hot spot at the fingertip (5, 0)
