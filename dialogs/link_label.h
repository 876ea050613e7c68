#pragma once
// CLinkLabel: a static text control that paints itself -- its caption (the
// window text) in a chosen colour and font over a solid or gradient background,
// optionally blinking, embossed or rotated, and optionally a web or mail link.
//
// A dialog creates it from its template (Create), which also takes the
// dialog's font, and then styles it with a chain of setters. A link opens
// through ShellOpen; in notify-parent mode a press emits notifyParent instead.

#include "dialogs/colorref.h"
#include "dialogs/link_label_paint.h"
#include "dialogs/log_font.h"

#include <QBasicTimer>
#include <QBrush>
#include <QCursor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

// Notification code of a press in notify-parent mode.
inline constexpr unsigned LLN_CLICKED = 0x8200;

class CLinkLabel : public QWidget {
    Q_OBJECT
public:
    enum LinkKind { NoLink = 0, WebLink = 1, MailLink = 2 };
    enum BlinkMode { NoBlink = 0, CaptionBlink = 1, BackgroundBlink = 2 };

    explicit CLinkLabel(QWidget* parent = nullptr);
    ~CLinkLabel() override;

    // Gives the control its window: text, static style, rectangle (pixels) in
    // parent, and control id; then takes the window's font (PreSubclassWindow).
    bool Create(const QString& text, unsigned style, const QRect& rect, QWidget* parent, int id);
    bool HasWindow() const { return m_hasWindow; }

    // Setters, chainable. See each one's redraw behaviour in the .cpp.
    virtual CLinkLabel& SetBackground(COLORREF color, COLORREF gradientEnd = 0, bool gradient = false);
    virtual CLinkLabel& SetCaptionColor(COLORREF color);
    virtual CLinkLabel& SetCaption(const QString& text);
    virtual CLinkLabel& SetBold(bool bold);
    virtual CLinkLabel& SetFaceName(const QString& faceName, unsigned char charSet = DEFAULT_CHARSET);
    virtual CLinkLabel& SetUnderline(bool underline);
    virtual CLinkLabel& SetItalic(bool italic);
    virtual CLinkLabel& SetPointSize(int points);
    virtual CLinkLabel& SetStaticEdge(bool edge);
    virtual CLinkLabel& SetThinBorder(bool border);
    virtual CLinkLabel& SetTransparentMode(bool transparent);
    virtual CLinkLabel& BlinkCaption(bool blink);
    virtual CLinkLabel& BlinkBackground(bool blink);
    virtual CLinkLabel& SetWebLink(bool link, bool notifyParent = false);
    virtual CLinkLabel& SetPointerCursor(const QCursor* cursor);  // nullptr: none
    virtual CLinkLabel& SetEmbossed(bool embossed, bool downRight = true);
    virtual CLinkLabel& SetAngle(int degrees, bool rotate = true);
    virtual CLinkLabel& SetEmbossColor(COLORREF color);
    virtual CLinkLabel& SetLogFont(LOGFONT logFont);
    virtual CLinkLabel& SetMailLink(bool link, bool notifyParent = false);
    virtual CLinkLabel& SetLinkTarget(const QString& address);

    // The window's side: text, style bits, id.
    QString GetWindowText() const { return windowTitle(); }
    unsigned GetStyle() const { return m_style; }
    unsigned GetExStyle() const { return m_exStyle; }
    void ModifyStyle(unsigned remove, unsigned add);
    void ModifyStyleEx(unsigned remove, unsigned add);
    int GetDlgCtrlID() const { return m_controlId; }

    // State, for the dialog's callers and tests.
    COLORREF captionColor() const { return m_captionColor; }
    COLORREF embossColor() const { return m_embossColor; }
    COLORREF backColor() const { return m_backColor; }
    COLORREF gradientEnd() const { return m_gradientEnd; }
    bool hasCustomBrush() const { return m_backBrush.has_value(); }
    const LOGFONT& logFont() const { return m_logFont; }
    const QFont& captionFont() const { return m_font; }
    int linkKind() const { return m_linkKind; }
    bool notifiesParent() const { return m_notifyParent; }
    const QString& linkTarget() const { return m_linkTarget; }
    int blinkMode() const { return m_blinkMode; }
    bool blinkPhase() const { return m_blinkPhase; }
    bool isBlinkTimerActive() const { return m_blinkTimer.isActive(); }
    bool isTransparent() const { return m_transparent; }
    const std::optional<QCursor>& pointerCursor() const { return m_cursor; }

signals:
    // Notify-parent mode: a press, with the control's id and LLN_CLICKED.
    void notifyParent(int controlId, unsigned code);

protected:
    virtual void PreSubclassWindow();
    void Redraw();

    // Message handlers.
    void OnTimer(int timerId);
    void OnLButtonDown();
    void OnSysColorChange();
    void OnPaint();

    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildFont();
    void applyMouseStyle();
    void applyFrame();
    void paintFrame(QPainter& painter) const;
    void paintClient(QPainter& painter, const QRect& rect) const;
    void startBlinkTimer();

    COLORREF m_captionColor;
    COLORREF m_embossColor;
    QBrush m_faceBrush;
    std::optional<QBrush> m_backBrush;
    LOGFONT m_logFont;
    QFont m_font;
    bool m_blinkPhase = false;
    bool m_timerStarted = false;
    int m_linkKind = NoLink;
    bool m_transparent = false;
    bool m_embossed = false;
    bool m_notifyParent = false;
    bool m_rotate = false;
    int m_blinkMode = NoBlink;
    std::optional<QCursor> m_cursor;
    bool m_embossDownRight = false;
    bool m_gradient = false;
    COLORREF m_gradientEnd = 0;
    COLORREF m_backColor = 0;
    QString m_linkTarget;

    // The window's side of the control.
    bool m_hasWindow = false;
    int m_controlId = -1;
    unsigned m_style = SS_LEFT;
    unsigned m_exStyle = 0;
    QBasicTimer m_blinkTimer;
};
