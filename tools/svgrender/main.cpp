// quorvane-svgrender IN.svg OUT.png WIDTH HEIGHT: renders an SVG file to a PNG of that size.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QVector>

#include <algorithm>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: quorvane-svgrender IN.svg OUT.png WIDTH HEIGHT\n");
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
    // An opaque picture is stored without alpha, and with a palette when it has few enough
    // colours: smaller, and much faster to decode (the window's background is decoded while
    // the user waits for the window).
    bool opaque = true;
    QSet<QRgb> colours;
    for (int y = 0; y < height && opaque; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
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
