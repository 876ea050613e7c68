#pragma once
// The picture box of the data-entry dialog: a static control that shows its own
// text ("Static") until a picture is given, then draws the picture from its
// top-left corner, fitted by orientation only.

#include <QLabel>
#include <QSize>

class CDibImage;

// Size at which a picture of picW x picH is drawn in a box of boxW x boxH.
// Wider than tall: spans the box width, height = boxW * (picH / picW), even
// where that is taller than the box. Taller than wide or square: spans the box
// height, width = boxH / (picH / picW). Fractions are truncated. An empty
// picture gives an empty size.
QSize PreviewDrawSize(int boxW, int boxH, int picW, int picH);

class CHideDataPreview : public QLabel {
    Q_OBJECT
public:
    explicit CHideDataPreview(const QString& text, QWidget* parent = nullptr);

    // The picture to draw; not owned. Null or empty shows the text instead.
    void setImage(const CDibImage* image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CDibImage* m_image = nullptr;
};
