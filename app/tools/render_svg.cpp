// Build helper: draws an SVG file at a square size into a PNG file.
//   tavrisk_render_svg SOURCE.svg SIZE OUTPUT.png

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool sizeOk = false;
    // Needs exactly the program name plus three arguments, and a size that parses as a positive
    // integer; anything else gets the usage text and status 2.
    const int side = args.size() == 4 ? args[2].toInt(&sizeOk) : 0;
    if (!sizeOk || side <= 0) {
        std::fprintf(stderr, "usage: tavrisk_render_svg SOURCE.svg SIZE OUTPUT.png\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent before the SVG is
    // drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // Ends painting so the drawing is complete before the image is saved.
    painter.end();
    if (!image.save(args[3], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
