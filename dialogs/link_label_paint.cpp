/*
 * Drawing helpers for the link label. CaptionFormat turns the control's static style bits and its
 * caption into a text format. DrawCaption normalises the caption's line breaks for that format and
 * draws it with the Qt flags from QtTextFlags. FillGradient, which needs none of these, paints the
 * background in stepped colour bands.
 */
#include "dialogs/link_label_paint.h"

#include <QPainter>

#include <algorithm>

unsigned CaptionFormat(unsigned style, const QString& caption)
{
    unsigned format = DT_LEFT | DT_WORDBREAK;
    // Only the low type bits choose the alignment, e.g. SS_RIGHT|SS_NOTIFY (0x102) masks to 0x2
    // and gives DT_RIGHT|DT_WORDBREAK; any other type keeps left with word wrap.
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format = DT_LEFT; break;
    default: break;
    }
    if (caption.contains(QLatin1Char('\t')))
        format |= DT_EXPANDTABS;
    // SS_CENTERIMAGE replaces everything chosen above, tab expansion included; a caption with CRLF
    // stays multi-line and centred but loses word wrap.
    if (style & SS_CENTERIMAGE)
        format = caption.contains(QLatin1String("\r\n")) ? DT_CENTER : (DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return format;
}

int QtTextFlags(unsigned format)
{
    int flags = Qt::TextShowMnemonic;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring only means something on a single line.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    return flags;
}

void FillGradient(QPainter& painter, const QRect& rect, COLORREF start, COLORREF end, int maxBands)
{
    const int left = rect.x();
    const int right = rect.x() + rect.width();   // exclusive, as the platform's rectangles
    const int width = right - left;
    // Capping the bands at the width keeps every band at least one pixel wide; a zero or negative
    // width paints nothing.
    const int bands = std::min(maxBands, width);
    if (bands <= 0)
        return;
    const int divisor = bands < 2 ? 1 : bands;

    // Channels in 1/256 steps so that the bands spread evenly.
    int red = ColorRefRed(start) * 256;
    int green = ColorRefGreen(start) * 256;
    int blue = ColorRefBlue(start) * 256;
    // The steps divide by the band count, so the last band stops one step short of end: 0 to 255
    // red over 100 bands steps 652, last band 99*652/256 = 252.
    const int redStep = (ColorRefRed(end) - ColorRefRed(start)) * 256 / divisor;
    const int greenStep = (ColorRefGreen(end) - ColorRefGreen(start)) * 256 / divisor;
    const int blueStep = (ColorRefBlue(end) - ColorRefBlue(start)) * 256 / divisor;
    // E.g. width 250 with 100 bands: bands 2 pixels wide, the last running from 198 to 250, 52
    // pixels.
    const int bandWidth = width / divisor;

    int x = left;
    for (int i = 0; i < bands; ++i) {
        const int bandRight = (i == bands - 1) ? right : x + bandWidth;
        painter.fillRect(QRect(x, rect.y(), bandRight - x, rect.height()),
                         QColor(red / 256, green / 256, blue / 256));
        red += redStep;
        green += greenStep;
        blue += blueStep;
        x = bandRight;
    }
}

void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, unsigned format)
{
    QString text = caption;
    // On a single line, CR and LF are removed so the lines join; otherwise CRLF becomes LF, the
    // break Qt understands.
    if (format & DT_SINGLELINE) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
    } else {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    painter.save();
    // IntersectClip keeps any clip the caller already set, such as the transparent paint's.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, QtTextFlags(format), text);
    painter.restore();
}
