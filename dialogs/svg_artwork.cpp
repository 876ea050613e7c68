/*
 * Turns SVG files into pixels on demand. RenderSvg rasterises one size at one pixel ratio.
 * SvgIconEngine puts that behind QIcon and caches every device-pixel size and mode it has drawn.
 * CSvgPicture skips pixmaps and renders the vectors straight into its widget on each paint. Each
 * entry point calls InitDialogResources before a renderer reads a path.
 */
#include "dialogs/svg_artwork.h"

#include "dialogs/dialog_resources.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <utility>

namespace {

class SvgIconEngine : public QIconEngine {
public:
    // Validity is checked once with a throwaway renderer, and isNull reports it; each size not yet
    // cached is rendered from the file again.
    explicit SvgIconEngine(QString path) : m_path(std::move(path)), m_valid(QSvgRenderer(m_path).isValid()) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Example: a 16 x 16 rect on a 1.5 screen asks for a 24 x 24 pixmap, which then carries
        // ratio 1.5 and so fills exactly the 16 x 16 logical rect; a painter without a device
        // draws at ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = pixmap(DevicePixels(rect.size(), ratio), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    // size is in device pixels: QIcon asks for the logical size times the ratio.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // Width takes the high 32 bits and height sits above the low 8 bits that hold the mode, so
        // 24 x 24 Disabled and 24 x 24 Normal are cached apart; state is not in the key, so both
        // states share one picture.
        const quint64 key = (quint64(size.width()) << 32) | (quint64(size.height()) << 8) | quint64(mode);
        if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
            return *cached;
        // Ratio 1, because size is already in device pixels; a null result is cached as well.
        QPixmap drawn = RenderSvg(m_path, size);
        if (!drawn.isNull() && mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        m_cache.insert(key, drawn);
        return drawn;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    bool isNull() override { return !m_valid; }
    QIconEngine* clone() const override { return new SvgIconEngine(m_path); }
    QString key() const override { return QStringLiteral("TavriskSvgIcon"); }

private:
    static QSize DevicePixels(const QSize& size, qreal ratio)
    {
        return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    }

    QString m_path;
    bool m_valid;
    QHash<quint64, QPixmap> m_cache;
};

} // namespace

QPixmap RenderSvg(const QString& path, const QSize& size, qreal ratio)
{
    InitDialogResources();
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const QSize pixels(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon SvgIcon(const QString& path)
{
    InitDialogResources();
    return QIcon(new SvgIconEngine(path));
}

CSvgPicture::CSvgPicture(const QString& path, const QSize& size, bool opaque, QWidget* parent)
    : QWidget(parent), m_renderer(nullptr), m_size(size), m_opaque(opaque)
{
    InitDialogResources();
    // Parented to the widget, so it is deleted with it and the defaulted destructor has nothing
    // more to do.
    m_renderer = new QSvgRenderer(path, this);
    resize(size);
}

CSvgPicture::~CSvgPicture() = default;

QSize CSvgPicture::sizeHint() const
{
    return m_size;
}

bool CSvgPicture::isValid() const
{
    return m_renderer->isValid();
}

void CSvgPicture::paintEvent(QPaintEvent*)
{
    // Drawn as vectors straight onto the screen: at the device's own pixels.
    QPainter painter(this);
    if (m_opaque)
        painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(rect()));
}
