#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The program's own pictures: the PNGs under ":/images/", read by Qt's built-in PNG reader
// alone. A plain QPixmap(path) would first load every image plug-in installed (SVG and JPEG
// among them, with their libraries) to ask each whether it reads the file.
//
// A widget's picture is stored at twice its size in the window, and halved ("NAME_1x", each
// pixel the mean of a 2 by 2 block) for a screen of ratio 1: there it is drawn 1:1, with a
// quarter of the memory, instead of being scaled down at every paint.
class Picture
{
public:
    static constexpr qreal kStoredRatio = 2.0;

    static QImage image(const QString &path);
    // The widget picture NAME for a screen of screenRatio, at the device pixel ratio it is
    // drawn from (1 or kStoredRatio), shared through the pixmap cache: the buttons and pages
    // that show the same picture hold it once.
    static QPixmap pixmap(const QString &name, qreal screenRatio);
    // Whether pixmap is what pixmap() gives for screenRatio: a window moved to a screen of
    // another ratio takes its pictures again.
    static bool fits(const QPixmap &pixmap, qreal screenRatio);
    // The picture NAME for a screen of any ratio from 1 to kStoredRatio, scaled once where the
    // ratio lies between them, so that drawing it is a plain copy. Not shared. *offset, when
    // given, is the place stored with the picture, in the window's pixels.
    static QPixmap forScreen(const QString &name, qreal screenRatio, QPointF *offset = nullptr);

private:
    static qreal ratioFor(qreal screenRatio);
    static QString path(const QString &name, qreal ratio);
};
