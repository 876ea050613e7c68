#include "dialogs/link_label.h"

#include "dialogs/shell_open.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimerEvent>

namespace {
constexpr int kBlinkPeriodMs = 500;
constexpr int kMaxGradientBands = 100;

// The system colours the control starts from.
COLORREF systemColor(QPalette::ColorRole role)
{
    return QColorToColorRef(QApplication::palette().color(role));
}
} // namespace

CLinkLabel::CLinkLabel(QWidget* parent)
    : QWidget(parent),
      m_captionColor(systemColor(QPalette::WindowText)),
      m_embossColor(MakeColorRef(255, 255, 255)),
      m_faceBrush(ColorRefToQColor(systemColor(QPalette::Button)))
{
    // The paint covers the whole client area itself; nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    applyMouseStyle();
}

CLinkLabel::~CLinkLabel() = default;

bool CLinkLabel::Create(const QString& text, unsigned style, const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rect);
    m_controlId = id;
    m_style = style;
    m_hasWindow = true;
    setWindowTitle(text);
    applyMouseStyle();
    applyFrame();
    PreSubclassWindow();
    if (parent && parent->isVisible())
        show();
    return true;
}

void CLinkLabel::PreSubclassWindow()
{
    // Start from the window's font; no redraw yet.
    m_logFont = LogFontFromQFont(font(), ScreenLogicalDpi());
    m_font = QFontFromLogFont(m_logFont);
}

void CLinkLabel::rebuildFont()
{
    m_font = QFontFromLogFont(m_logFont);
    Redraw();
}

void CLinkLabel::Redraw()
{
    // Qt repaints what lies beneath a non-opaque widget itself, so a
    // transparent label's parent background comes back with this update.
    update();
}

CLinkLabel& CLinkLabel::SetBackground(COLORREF color, COLORREF gradientEnd, bool gradient)
{
    m_gradientEnd = gradientEnd;
    m_backColor = color;
    m_gradient = gradient;
    m_backBrush.reset();
    if (!gradient)
        m_backBrush = QBrush(ColorRefToQColor(color));
    Redraw();
    return *this;
}

CLinkLabel& CLinkLabel::SetCaptionColor(COLORREF color)
{
    m_captionColor = color;
    Redraw();
    return *this;
}

CLinkLabel& CLinkLabel::SetCaption(const QString& text)
{
    // Before the control has a window there is no text to change.
    if (m_hasWindow) {
        setWindowTitle(text);
        Redraw();
    }
    return *this;
}

CLinkLabel& CLinkLabel::SetBold(bool bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    rebuildFont();
    return *this;
}

CLinkLabel& CLinkLabel::SetFaceName(const QString& faceName, unsigned char charSet)
{
    m_logFont.lfCharSet = charSet;
    SetLogFontFaceName(m_logFont, faceName);
    rebuildFont();
    return *this;
}

CLinkLabel& CLinkLabel::SetUnderline(bool underline)
{
    m_logFont.lfUnderline = underline ? 1 : 0;
    rebuildFont();
    return *this;
}

CLinkLabel& CLinkLabel::SetItalic(bool italic)
{
    m_logFont.lfItalic = italic ? 1 : 0;
    rebuildFont();
    return *this;
}

CLinkLabel& CLinkLabel::SetPointSize(int points)
{
    // Only the size changes; face, weight and the rest stay.
    m_logFont.lfHeight = PointSizeToHeight(points, ScreenLogicalDpi());
    m_logFont.lfWidth = 0;
    rebuildFont();
    return *this;
}

CLinkLabel& CLinkLabel::SetStaticEdge(bool edge)
{
    ModifyStyleEx(edge ? 0 : WS_EX_STATICEDGE, edge ? WS_EX_STATICEDGE : 0);
    return *this;
}

CLinkLabel& CLinkLabel::SetThinBorder(bool border)
{
    ModifyStyle(border ? 0 : WS_BORDER, border ? WS_BORDER : 0);
    return *this;
}

CLinkLabel& CLinkLabel::SetTransparentMode(bool transparent)
{
    m_transparent = transparent;
    m_exStyle |= WS_EX_TRANSPARENT;   // never taken away again
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    Redraw();
    return *this;
}

void CLinkLabel::startBlinkTimer()
{
    m_blinkPhase = false;
    m_timerStarted = true;
    m_blinkTimer.start(kBlinkPeriodMs, this);
}

CLinkLabel& CLinkLabel::BlinkCaption(bool blink)
{
    if (m_timerStarted)
        m_blinkTimer.stop();
    if (blink) {
        startBlinkTimer();
        m_blinkMode = CaptionBlink;
    } else {
        m_blinkMode = NoBlink;
    }
    return *this;
}

CLinkLabel& CLinkLabel::BlinkBackground(bool blink)
{
    if (m_timerStarted)
        m_blinkTimer.stop();
    if (blink) {
        startBlinkTimer();
        m_blinkMode = BackgroundBlink;
    }
    return *this;
}

CLinkLabel& CLinkLabel::SetWebLink(bool link, bool notifyParent)
{
    m_linkKind = link ? WebLink : NoLink;
    m_notifyParent = notifyParent;
    ModifyStyle(link ? 0 : SS_NOTIFY, link ? SS_NOTIFY : 0);
    return *this;
}

CLinkLabel& CLinkLabel::SetPointerCursor(const QCursor* cursor)
{
    if (cursor)
        m_cursor = *cursor;
    else
        m_cursor.reset();
    applyMouseStyle();
    return *this;
}

CLinkLabel& CLinkLabel::SetEmbossed(bool embossed, bool downRight)
{
    m_embossDownRight = downRight;
    m_embossed = embossed;
    Redraw();
    return *this;
}

CLinkLabel& CLinkLabel::SetAngle(int degrees, bool rotate)
{
    m_logFont.lfEscapement = degrees * 10;
    m_logFont.lfOrientation = degrees * 10;
    m_rotate = rotate;
    rebuildFont();
    return *this;
}

CLinkLabel& CLinkLabel::SetEmbossColor(COLORREF color)
{
    m_embossColor = color;
    Redraw();
    return *this;
}

CLinkLabel& CLinkLabel::SetLogFont(LOGFONT logFont)
{
    m_logFont = logFont;
    rebuildFont();
    return *this;
}

CLinkLabel& CLinkLabel::SetMailLink(bool link, bool notifyParent)
{
    m_linkKind = link ? MailLink : NoLink;
    m_notifyParent = notifyParent;
    ModifyStyle(link ? 0 : SS_NOTIFY, link ? SS_NOTIFY : 0);
    return *this;
}

CLinkLabel& CLinkLabel::SetLinkTarget(const QString& address)
{
    m_linkTarget = address;
    return *this;
}

void CLinkLabel::ModifyStyle(unsigned remove, unsigned add)
{
    const unsigned old = m_style;
    m_style = (m_style & ~remove) | add;
    applyMouseStyle();
    if ((old ^ m_style) & WS_BORDER)
        applyFrame();
}

void CLinkLabel::ModifyStyleEx(unsigned remove, unsigned add)
{
    const unsigned old = m_exStyle;
    m_exStyle = (m_exStyle & ~remove) | add;
    if ((old ^ m_exStyle) & WS_EX_STATICEDGE)
        applyFrame();
}

void CLinkLabel::applyMouseStyle()
{
    // Without SS_NOTIFY a static control takes no presses and no cursor
    // queries: both go to the window beneath it.
    const bool takesMouse = (m_style & SS_NOTIFY) != 0;
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse);
    if (takesMouse && m_cursor)
        setCursor(*m_cursor);
    else
        unsetCursor();
}

void CLinkLabel::applyFrame()
{
    // The border and the sunken edge sit outside the client area, one pixel each.
    const int margin = ((m_style & WS_BORDER) ? 1 : 0) + ((m_exStyle & WS_EX_STATICEDGE) ? 1 : 0);
    setContentsMargins(margin, margin, margin, margin);
    update();
}

void CLinkLabel::OnTimer(int /*timerId*/)
{
    m_blinkPhase = !m_blinkPhase;
    Redraw();
}

void CLinkLabel::OnLButtonDown()
{
    if (m_notifyParent) {
        emit notifyParent(m_controlId, LLN_CLICKED);
        return;
    }
    const QString caption = GetWindowText();
    if (m_linkKind == WebLink)
        ShellOpen(m_linkTarget.isEmpty() ? caption : m_linkTarget);
    else if (m_linkKind == MailLink)
        ShellOpen(QStringLiteral("mailto:") + caption);
}

void CLinkLabel::OnSysColorChange()
{
    // The control's own palette: the system's, unless its dialog sets one.
    m_faceBrush = QBrush(palette().color(QPalette::Button));
    Redraw();
}

void CLinkLabel::paintEvent(QPaintEvent*)
{
    OnPaint();
}

void CLinkLabel::OnPaint()
{
    QPainter painter(this);
    paintFrame(painter);
    const QRect client = contentsRect();
    const QRect rect(0, 0, client.width(), client.height());
    if (rect.isEmpty())
        return;
    if (m_transparent) {
        // Straight onto the widget: what lies beneath shows through.
        painter.translate(client.topLeft());
        painter.setClipRect(rect);
        paintClient(painter, rect);
        return;
    }
    // Off-screen first and copied in one step, so a repaint never flickers.
    const qreal ratio = devicePixelRatioF();
    QImage buffer(rect.size() * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    {
        QPainter offscreen(&buffer);
        paintClient(offscreen, rect);
    }
    painter.drawImage(client.topLeft(), buffer);
}

void CLinkLabel::paintFrame(QPainter& painter) const
{
    QRect outer = rect();
    if (m_style & WS_BORDER) {
        painter.setPen(QApplication::palette().color(QPalette::WindowText));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        outer.adjust(1, 1, -1, -1);
    }
    if (m_exStyle & WS_EX_STATICEDGE) {
        // Sunken: shadow on the top and left, highlight on the bottom and right.
        const QPalette& palette = QApplication::palette();
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawLine(outer.topLeft(), outer.topRight());
        painter.drawLine(outer.topLeft(), outer.bottomLeft());
        painter.setPen(palette.color(QPalette::Light));
        painter.drawLine(outer.bottomLeft(), outer.bottomRight());
        painter.drawLine(outer.topRight(), outer.bottomRight());
    }
}

void CLinkLabel::paintClient(QPainter& painter, const QRect& rect) const
{
    const QString caption = GetWindowText();
    painter.setFont(m_font);
    QColor textColor = ColorRefToQColor(m_captionColor);

    if (!m_transparent) {
        if (m_gradient)
            FillGradient(painter, rect, m_backColor, m_gradientEnd, kMaxGradientBands);
        else
            painter.fillRect(rect, m_backBrush ? *m_backBrush : m_faceBrush);
    }

    // Off phase of a blinking caption: the custom brush's colour, else black.
    if (!m_blinkPhase && m_blinkMode == CaptionBlink)
        textColor = m_backBrush ? m_backBrush->color() : QColor(Qt::black);

    const unsigned format = CaptionFormat(m_style, caption);
    if (m_rotate) {
        // Starts at the centre and runs along the escapement, on one line;
        // alignment, wrapping and the embossed copy do not apply.
        painter.save();
        painter.translate(rect.width() / 2, rect.height() / 2);
        painter.rotate(-m_logFont.lfEscapement / 10.0);
        painter.setPen(textColor);
        painter.drawText(QPointF(0, 0), caption);
        painter.restore();
        return;
    }
    painter.setPen(textColor);
    DrawCaption(painter, rect, caption, format);
    if (m_embossed) {
        const int offset = m_embossDownRight ? 1 : -1;
        painter.setPen(ColorRefToQColor(m_embossColor));
        DrawCaption(painter, rect.translated(offset, offset), caption, format);
    }
}

void CLinkLabel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blinkTimer.timerId())
        OnTimer(1);
    QWidget::timerEvent(event);
}

void CLinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CLinkLabel::changeEvent(QEvent* event)
{
    // Qt's stand-in for a system colour change: the application palette
    // changed, which reaches every widget that keeps the inherited palette.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        OnSysColorChange();
    else if (event->type() == QEvent::WindowTitleChange) {
        // The window text changed (Create, SetCaption, SetDlgItemText): it is
        // also what screen readers say the control is.
        setAccessibleName(GetWindowText());
        update();
    }
    QWidget::changeEvent(event);
}
