// quorvane-svgrender IN.svg OUT.png WIDTH HEIGHT [--halved]: renders an SVG file to a PNG of
// that size; with --halved, each pixel of the PNG is the mean of a 2 by 2 block of that
// rendering (a picture for a screen of ratio 1 that matches the double-size one exactly).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QVector>

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace {

// Each pixel the rounded mean of a 2 by 2 block, taken premultiplied: what drawing the
// picture at half its size over anything shows.
QImage halved(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage half(image.width() / 2, image.height() / 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < half.height(); ++y) {
        const QRgb *rows[2] = {reinterpret_cast<const QRgb *>(image.constScanLine(2 * y)),
                               reinterpret_cast<const QRgb *>(image.constScanLine(2 * y + 1))};
        QRgb *out = reinterpret_cast<QRgb *>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (const QRgb *row : rows) {
                for (int dx = 0; dx < 2; ++dx) {
                    r += qRed(row[2 * x + dx]);
                    g += qGreen(row[2 * x + dx]);
                    b += qBlue(row[2 * x + dx]);
                    a += qAlpha(row[2 * x + dx]);
                }
            }
            out[x] = qRgba((r + 2) / 4, (g + 2) / 4, (b + 2) / 4, (a + 2) / 4);
        }
    }
    return half;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool halve = argc == 6 && std::strcmp(argv[5], "--halved") == 0;
    if (argc != 5 && !halve) {
        std::fprintf(stderr, "usage: quorvane-svgrender IN.svg OUT.png WIDTH HEIGHT [--halved]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool widthOk = false;
    bool heightOk = false;
    const int width = args.at(3).toInt(&widthOk);
    const int height = args.at(4).toInt(&heightOk);
    if (!widthOk || !heightOk || width <= 0 || height <= 0) {
        std::fprintf(stderr, "quorvane-svgrender: bad size\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "quorvane-svgrender: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    painter.end();
    if (halve)
        image = halved(image);
    // An opaque picture is stored without alpha, and with a palette when it has few enough
    // colours: smaller, and much faster to decode (the window's background is decoded while
    // the user waits for the window).
    bool opaque = true;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                opaque = false;
                break;
            }
            if (colours.size() <= 256)
                colours.insert(line[x]);
        }
    }
    if (opaque && colours.size() <= 256) {
        QVector<QRgb> table(colours.cbegin(), colours.cend());
        std::sort(table.begin(), table.end());
        image = image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    } else if (opaque) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!image.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "quorvane-svgrender: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
