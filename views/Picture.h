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
    static QImage image(const QString &path);
    // Shared through the pixmap cache: pages that show the same picture hold it once.
    static QPixmap pixmap(const QString &path);
};
