// Renders an SVG icon into a square PNG of the given size, for the hicolor theme's fixed
// sizes:  trevo_render_icon INPUT.svg SIZE OUTPUT.png
// or into a WIDTHxHEIGHT picture (the language flags of the Windows build, which has no SVG
// renderer). Run at build time, so the SVG files stay the only drawings.
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT.svg SIZE|WIDTHxHEIGHT OUTPUT.png\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const QStringList sides = QString::fromLatin1(argv[2]).split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    const int width = sides.front().toInt(&widthOk);
    const int height = sides.size() == 2 ? sides.back().toInt(&heightOk) : width;
    if (sides.size() == 1)
        heightOk = widthOk;
    if (!renderer.isValid() || !widthOk || !heightOk || width <= 0 || height <= 0 ||
        sides.size() > 2) {
        std::fprintf(stderr, "%s: cannot render %s at size %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
