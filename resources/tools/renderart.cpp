// Build tool: renders an SVG picture into a bitmap file the installation ships: a BMP on
// white (the splash and logo), or a PNG with its transparency kept, at the picture's own
// size or at a given square size (the application icon's sizes).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: renderart input.svg output.bmp|output.png [size]\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "renderart: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    const bool png = output.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    const int side = argc == 4 ? std::atoi(argv[3]) : 0;
    if (argc == 4 && (side < 1 || side > 4096)) {
        std::fprintf(stderr, "renderart: bad size %s\n", argv[3]);
        return 2;
    }
    QImage image(side > 0 ? QSize(side, side) : svg.defaultSize(),
                 png ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(png ? Qt::transparent : Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), image.size()));
    painter.end();
    if (!image.save(output, png ? "PNG" : "BMP")) {
        std::fprintf(stderr, "renderart: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
