// Renders an SVG icon into a square PNG of the given size, for the hicolor theme's fixed
// sizes:  trevo_render_icon INPUT.svg SIZE OUTPUT.png
// or into a WIDTHxHEIGHT picture (the language flags of the Windows build, which has no SVG
// renderer), or into a Windows icon file of several square sizes, each a PNG inside it:
//   trevo_render_icon INPUT.svg 16,32,48,256 OUTPUT.ico
// Run at build time, so the SVG files stay the only drawings.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QImage Render(QSvgRenderer& renderer, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

void AppendLittleEndian(QByteArray& bytes, quint32 value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An icon file: its header, one 16-byte entry per picture (a side of 256 is written as 0),
// then the pictures as PNG data.
int WriteIconFile(QSvgRenderer& renderer, const QStringList& sizes, const char* output) {
    QList<QByteArray> pictures;
    QList<int> sides;
    for (const QString& size : sizes) {
        bool ok = false;
        const int side = size.toInt(&ok);
        if (!ok || side <= 0 || side > 256)
            return 1;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!Render(renderer, side, side).save(&buffer, "PNG"))
            return 1;
        pictures.append(png);
        sides.append(side);
    }
    QByteArray file;
    AppendLittleEndian(file, 0, 2);
    AppendLittleEndian(file, 1, 2); // an icon, not a cursor
    AppendLittleEndian(file, static_cast<quint32>(pictures.size()), 2);
    quint32 offset = 6 + 16 * static_cast<quint32>(pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        const quint32 side = sides[i] == 256 ? 0 : static_cast<quint32>(sides[i]);
        AppendLittleEndian(file, side, 1);
        AppendLittleEndian(file, side, 1);
        AppendLittleEndian(file, 0, 2);  // no palette
        AppendLittleEndian(file, 1, 2);  // planes
        AppendLittleEndian(file, 32, 2); // bits per pixel
        AppendLittleEndian(file, static_cast<quint32>(pictures[i].size()), 4);
        AppendLittleEndian(file, offset, 4);
        offset += static_cast<quint32>(pictures[i].size());
    }
    for (const QByteArray& png : pictures)
        file.append(png);
    QFile out(QString::fromLocal8Bit(output));
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s INPUT.svg SIZE|WIDTHxHEIGHT|SIZE,SIZE,... OUTPUT.png|.ico\n",
                     argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (QByteArray(argv[3]).endsWith(".ico")) {
        if (!renderer.isValid() ||
            WriteIconFile(renderer, QString::fromLatin1(argv[2]).split(QLatin1Char(',')),
                          argv[3]) != 0) {
            std::fprintf(stderr, "%s: cannot write %s at sizes %s\n", argv[0], argv[3], argv[2]);
            return 1;
        }
        return 0;
    }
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
    const QImage image = Render(renderer, width, height);
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
