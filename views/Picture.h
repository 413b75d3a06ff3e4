#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The program's own pictures: the PNGs under ":/images/", read by Qt's built-in PNG reader
// alone. A plain QPixmap(path) would first load every image plug-in installed (SVG and JPEG
// among them, with their libraries) to ask each whether it reads the file.
class Picture
{
public:
    // The widgets' pictures are drawn at twice their size in the window.
    static constexpr qreal kWidgetRatio = 2.0;

    static QImage image(const QString &path);
    // A widget's picture at kWidgetRatio, shared through the pixmap cache: the buttons and
    // pages that show the same picture hold it once (setting the same ratio again copies
    // nothing).
    static QPixmap pixmap(const QString &path);
};
