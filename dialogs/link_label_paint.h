#pragma once
// Drawing pieces of the link label: the static control styles it reads, the
// text format it derives from them, the gradient fill and the caption drawing.

#include "dialogs/colorref.h"

#include <QRect>
#include <QString>

class QPainter;

// Static control styles.
inline constexpr unsigned SS_LEFT = 0x0;
inline constexpr unsigned SS_CENTER = 0x1;
inline constexpr unsigned SS_RIGHT = 0x2;
inline constexpr unsigned SS_LEFTNOWORDWRAP = 0xC;
inline constexpr unsigned SS_TYPEMASK = 0x1F;
inline constexpr unsigned SS_NOPREFIX = 0x80;
inline constexpr unsigned SS_NOTIFY = 0x100;
inline constexpr unsigned SS_CENTERIMAGE = 0x200;
inline constexpr unsigned WS_BORDER = 0x00800000;
inline constexpr unsigned WS_EX_TRANSPARENT = 0x20;
inline constexpr unsigned WS_EX_STATICEDGE = 0x20000;

// Text formats.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;

// The format a caption is drawn with, from the control's style. It never
// suppresses the ampersand prefix, whatever the style says.
unsigned CaptionFormat(unsigned style, const QString& caption);

// Qt alignment and text flags for a format; the ampersand always underlines
// the character after it.
int QtTextFlags(unsigned format);

// Paints vertical bands from start (left edge) to end (right edge): at most
// maxBands bands, the last one taking the remainder of the width.
void FillGradient(QPainter& painter, const QRect& rect, COLORREF start, COLORREF end, int maxBands);

// Draws the caption into rect with a format, clipped to rect.
void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, unsigned format);
