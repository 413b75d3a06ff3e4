// quorvane-svgrender IN.svg OUT.png WIDTH HEIGHT [--halved] [--column X Y W H | --crop X Y W H]:
// renders an SVG file to a PNG of that size.
//   --halved  each pixel of the PNG is the mean of a 2 by 2 block of that rendering (a picture
//             for a screen of ratio 1 that matches the double-size one exactly)
//   --column  only the first column, for a picture whose every row is one colour outside the
//             box X Y W H (checked: the program stretches the column across the width and
//             draws the box's crop over it)
//   --crop    only the box X Y W H, with its place as the PNG's offset
// Boxes are in pixels of the WIDTH by HEIGHT rendering; --halved halves them too.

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

// The first column, when every row is one colour outside `box`; else a null image.
QImage column(const QImage &image, const QRect &box)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != line[0] && !box.contains(x, y))
                return QImage();
        }
    }
    return image.copy(0, 0, 1, image.height());
}

int usage()
{
    std::fprintf(stderr, "usage: quorvane-svgrender IN.svg OUT.png WIDTH HEIGHT [--halved] "
                         "[--column X Y W H | --crop X Y W H]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 5)
        return usage();
    const bool halve = args.size() > 5 && args.at(5) == QLatin1String("--halved");
    if (halve)
        args.removeAt(5);
    enum class Part { Whole, Column, Crop } part = Part::Whole;
    QRect box;
    if (args.size() == 10 &&
        (args.at(5) == QLatin1String("--column") || args.at(5) == QLatin1String("--crop"))) {
        part = args.at(5) == QLatin1String("--column") ? Part::Column : Part::Crop;
        int values[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            values[i] = args.at(6 + i).toInt(&ok);
            if (!ok || values[i] < 0 || (halve && values[i] % 2 != 0))
                return usage();
        }
        const int divisor = halve ? 2 : 1;
        box = QRect(values[0] / divisor, values[1] / divisor, values[2] / divisor, values[3] / divisor);
    } else if (args.size() != 5) {
        return usage();
    }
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
    QPoint place;
    if (part == Part::Crop) {
        if (!image.rect().contains(box) || box.isEmpty()) {
            std::fprintf(stderr, "quorvane-svgrender: the box is not inside the picture\n");
            return 2;
        }
        image = image.copy(box);
        // Stored with the picture (PNG's oFFs): where the program draws it.
        place = box.topLeft();
    } else if (part == Part::Column) {
        image = column(image, box);
        if (image.isNull()) {
            std::fprintf(stderr, "quorvane-svgrender: %s has a row of more than one colour outside the box\n",
                         qPrintable(args.at(1)));
            return 1;
        }
    }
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
    image.setOffset(place); // not every conversion keeps it
    if (!image.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "quorvane-svgrender: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
