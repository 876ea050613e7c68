#include "dialogs/dialog_resources.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

// Outside any namespace, as the resource registration macro requires.
static void registerDialogsResources()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace {
QPixmap renderSvg(const QString& path, const QSize& size, QImage::Format format)
{
    InitDialogResources();
    QImage image(size, format);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return QPixmap::fromImage(image);
}
} // namespace

void InitDialogResources()
{
    static const bool registered = (registerDialogsResources(), true);
    (void)registered;
}

QPixmap LoadAboutBanner()
{
    // 24 bits per pixel: no transparency.
    return renderSvg(QStringLiteral(":/dialogs/bitmap148.svg"), QSize(335, 61), QImage::Format_RGB32);
}

QPixmap LoadAppIcon()
{
    return renderSvg(QStringLiteral(":/dialogs/icon128.svg"), QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
}

QCursor LoadLinkCursor()
{
    const QPixmap pixmap =
        renderSvg(QStringLiteral(":/dialogs/cursor146.svg"), QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    return QCursor(pixmap, 5, 0);
}
