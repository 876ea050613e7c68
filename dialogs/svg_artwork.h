#pragma once
// The program's artwork is drawn from SVG sources, so it is drawn afresh for
// each size and for the screen's device pixel ratio: sharp at 100 %, 150 %
// or 200 % scaling alike.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

class QSvgRenderer;

// The SVG at path drawn at size (logical pixels) for a device of the given
// pixel ratio: a pixmap of size x ratio device pixels that carries the ratio,
// transparent around the drawing. Null when the file is no SVG.
QPixmap RenderSvg(const QString& path, const QSize& size, qreal ratio = 1.0);

// An icon drawn from the SVG at whatever size and ratio it is asked for (a
// toolbar button, a window caption, the desktop's task switcher); its
// disabled and selected looks come from the widget style.
QIcon SvgIcon(const QString& path);

// A static picture control showing the SVG at path, scaled to the control's
// size and drawn at the screen's own resolution on every paint.
class CSvgPicture : public QWidget {
    Q_OBJECT
public:
    // opaque: the picture is a bitmap without transparency (what the SVG
    // leaves uncovered is black); otherwise the dialog shows around it.
    CSvgPicture(const QString& path, const QSize& size, bool opaque, QWidget* parent = nullptr);
    ~CSvgPicture() override;

    QSize sizeHint() const override;
    bool isValid() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* m_renderer;
    QSize m_size;
    bool m_opaque;
};
