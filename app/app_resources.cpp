#include "app/app_resources.h"

#include "dialogs/dialog_resources.h"
#include "framework/command_ids.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// Outside any namespace, as the resource registration macro requires.
static void registerAppResources()
{
    Q_INIT_RESOURCE(tavrisk_app);
}

void InitAppResources()
{
    static const bool registered = (registerAppResources(), true);
    (void)registered;
}

QPixmap RenderSvg(const QString& path, const QSize& size)
{
    InitAppResources();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return QPixmap::fromImage(image);
}

namespace {
QIcon IconAt(const QString& path, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int side : sizes)
        icon.addPixmap(RenderSvg(path, QSize(side, side)));
    return icon;
}
} // namespace

QIcon LoadMainIcon()
{
    InitDialogResources(); // icon 128 is drawn once, with the About box's resources
    return IconAt(QStringLiteral(":/dialogs/icon128.svg"), {48, 32, 16});
}

QIcon LoadChildIcon()
{
    return IconAt(QStringLiteral(":/app/icon129.svg"), {32, 16});
}

QPixmap LoadToolbarImage(int commandId)
{
    QString name;
    switch (commandId) {
    case ID_FILE_OPEN: name = QStringLiteral("open"); break;
    case ID_HIDE_DATA: name = QStringLiteral("hide"); break;
    case ID_RETRIEVE_DATA: name = QStringLiteral("retrieve"); break;
    case ID_REMOVE_DATA: name = QStringLiteral("remove"); break;
    case ID_HELP_CONTENT: name = QStringLiteral("help"); break;
    default: return {};
    }
    return RenderSvg(QStringLiteral(":/app/toolbar_%1.svg").arg(name), kToolbarImageSize);
}
