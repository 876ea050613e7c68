#include "image/dib_image.h"

#include "image/bmp_decoder.h"
#include "image/gif_decoder.h"
#include "image/jpeg_decoder.h"
#include "image/jpeg_frame.h"
#include "image/picture_file.h"
#include "image/stretch_blit.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cstring>
#include <utility>

namespace {

std::int32_t Decode(const QString& path, DibBuffer& out)
{
    QByteArray bytes;
    if (const std::int32_t status = ReadPictureBytes(path, bytes); status != S_OK_STATUS)
        return status;
    const PictureBytes picture(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()));
    const std::uint64_t budget = kMaxDecodeBytes - picture.size();  // the bytes read count too
    // The content decides, never the name, and nothing else Qt's plugins read
    // (SVG, PNG, ...) is a carrier.
    if (LooksLikeJpeg(picture))
        return DecodeJpeg(bytes, budget, out);
    if (LooksLikeGif(picture))
        return DecodeGif(picture, budget, out);
    if (LooksLikeBmp(picture))
        return DecodeBmp(picture, budget, out);
    return E_FAIL_STATUS;
}

// The part of the destination rectangle that can reach the pixels the painter
// writes to; a huge destination then costs no more than the device's size.
// The bound comes from the engine's own target (a backing store, pixmap or
// image, sized in device pixels) mapped back through the painter's device
// transform, which carries the device pixel ratio and the widget's offset in
// its window: a widget's own size is in logical pixels and would cut the
// picture short on a high-DPI screen.
QRect VisiblePart(const QPainter& painter, const QRect& dest)
{
    QRect visible = dest;
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
    bool invertible = false;
    const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
    if (target != nullptr && invertible) {
        const QRectF targetRect(0, 0, target->width(), target->height());
        visible &= toLogical.mapRect(targetRect).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (painter.hasClipping())
        visible &= painter.clipBoundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    return visible;
}

// Device pixels per logical pixel of the painter's device (2 on a screen
// scaled to 200 %).
qreal DeviceRatio(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    const qreal ratio = device ? device->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

// rect (logical pixels) in device pixels, widened to whole pixels.
QRect ScaledOutward(const QRect& rect, qreal ratio)
{
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
}

}  // namespace

std::int32_t CDibImage::Load(const QString& path)
{
    Destroy();
    DibBuffer dib;
    const std::int32_t status = Decode(path, dib);
    if (status != S_OK_STATUS)
        return status;
    m_bits = std::move(dib.bits);
    m_palette = std::move(dib.palette);
    m_width = dib.width;
    m_height = dib.height;
    m_bitsPerPixel = dib.bitsPerPixel;
    m_pitch = -dib.stride;  // rows are stored bottom-up
    m_hasAlpha = dib.hasAlpha;
    return S_OK_STATUS;
}

bool CDibImage::IsNull() const
{
    return m_bits.empty();
}

int CDibImage::GetWidth() const
{
    return m_width;
}

int CDibImage::GetHeight() const
{
    return m_height;
}

const std::uint8_t* CDibImage::TopRow() const
{
    if (IsNull())
        return nullptr;
    return m_bits.data() + static_cast<std::size_t>(m_height - 1) * static_cast<std::size_t>(-m_pitch);
}

bool CDibImage::Draw(QPainter& painter, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const
{
    if (IsNull() || !painter.isActive() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return false;
    const QRect dest(dx, dy, dw, dh);
    const QRect visible = VisiblePart(painter, dest);
    if (visible.isEmpty())
        return true;  // nothing of it can show; the copy itself is fine

    DibView view;
    view.topRow = TopRow();
    view.pitch = m_pitch;
    view.width = m_width;
    view.height = m_height;
    view.bitsPerPixel = m_bitsPerPixel;
    view.palette = m_palette.constData();
    view.paletteSize = static_cast<int>(m_palette.size());
    // Sampled at the device's own pixels: on a high-DPI screen a picture shrunk
    // to fit keeps the detail the screen can show, and at a ratio of 1 this is
    // the plain copy into the destination rectangle.
    const qreal ratio = DeviceRatio(painter);
    const QSize destPixels(qMax(1, qRound(dw * ratio)), qMax(1, qRound(dh * ratio)));
    const QRect visiblePixels =
        ScaledOutward(visible.translated(-dest.topLeft()), ratio) & QRect(QPoint(0, 0), destPixels);
    QImage stretched = StretchNearest(view, QRect(sx, sy, sw, sh), destPixels, visiblePixels);
    if (stretched.isNull())
        return false;
    stretched.setDevicePixelRatio(ratio);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);  // opaque pixels replace, outside ones stay
    painter.drawImage(QPointF(dest.topLeft()) + QPointF(visiblePixels.topLeft()) / ratio, stretched);
    painter.restore();
    return true;
}

void CDibImage::Destroy()
{
    if (IsNull())
        return;
    m_bits.Reset();
    m_palette = {};
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;
    m_pitch = 0;
    m_hasAlpha = false;
}

QImage CDibImage::ToImage() const
{
    if (IsNull())
        return {};
    QImage::Format format = QImage::Format_Indexed8;
    switch (m_bitsPerPixel) {
    case 1: format = QImage::Format_Mono; break;
    case 16: format = QImage::Format_RGB555; break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = m_hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32; break;
    default: break;  // 4 and 8 bits: Qt has no 4-bit format, so both widen to 8
    }
    QImage image(m_width, m_height, format);
    if (image.isNull())
        return {};
    if (m_bitsPerPixel <= 8) {
        QVector<QRgb> table = m_palette;
        table.resize(1 << m_bitsPerPixel, qRgb(0, 0, 0));  // entries not filled read as black
        image.setColorTable(table);
    }
    const std::uint8_t* row = TopRow();
    for (int y = 0; y < m_height; ++y, row += m_pitch) {
        uchar* dst = image.scanLine(y);
        switch (m_bitsPerPixel) {
        case 4:
            for (int x = 0; x < m_width; ++x)
                dst[x] = static_cast<uchar>((row[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0F);
            break;
        case 16:
            for (int x = 0; x < m_width; ++x)
                reinterpret_cast<quint16*>(dst)[x] = static_cast<quint16>(row[2 * x] | (row[2 * x + 1] << 8));
            break;
        case 32:
            for (int x = 0; x < m_width; ++x)
                reinterpret_cast<QRgb*>(dst)[x] =
                    qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], m_hasAlpha ? row[4 * x + 3] : 0xFF);
            break;
        default:  // 1, 8 and 24 bits share the byte layout with Qt's formats
            std::memcpy(dst, row, static_cast<std::size_t>((m_width * m_bitsPerPixel + 7) / 8));
            break;
        }
    }
    return image;
}
