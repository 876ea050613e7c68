/*
 * CHideDataPreview is a label that shows its own text until setImage hands it a picture that is
 * neither null nor empty. From then on, paintEvent draws that picture from the top-left corner at
 * the size PreviewDrawSize chooses.
 */
#include "dialogs/hide_data_preview.h"

#include "image/dib_image.h"

#include <QPainter>

QSize PreviewDrawSize(int boxW, int boxH, int picW, int picH)
{
    if (picW <= 0 || picH <= 0)
        return QSize();
    const double ratio = static_cast<double>(picH) / static_cast<double>(picW);
    if (picW > picH)
        return QSize(boxW, static_cast<int>(boxW * ratio));
    // Taller than wide, e.g. a 50x100 picture in a 200x100 box: ratio 2, so it is drawn 100/2 = 50
    // wide and 100 high.
    return QSize(static_cast<int>(boxH / ratio), boxH);
}

CHideDataPreview::CHideDataPreview(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CHideDataPreview::setImage(const CDibImage* image)
{
    m_image = image;
    update();
}

void CHideDataPreview::paintEvent(QPaintEvent* event)
{
    if (!m_image || m_image->IsNull()) {
        QLabel::paintEvent(event);
        return;
    }
    // Only the picture is drawn: the control's own text stays hidden beneath it.
    const int w = m_image->GetWidth();
    const int h = m_image->GetHeight();
    const QSize drawn = PreviewDrawSize(width(), height(), w, h);
    QPainter painter(this);
    // The source is the whole picture, so it is scaled into the drawn size, e.g. a 400x100 picture
    // into a 200x50 area.
    m_image->Draw(painter, 0, 0, drawn.width(), drawn.height(), 0, 0, w, h);
}
